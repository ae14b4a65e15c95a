// Names the files a CT-e's mail carries, authorised or cancelled.
#include "mail/anexos_conhecimento.h"

#include <filesystem>

#include "platform/paths.h"

namespace mail {
namespace {

Attachment anexo(const std::filesystem::path& arquivo, const char* tipo) {
    return Attachment{arquivo, arquivo.filename().string(), tipo};
}

std::optional<std::filesystem::path> eventoCancelamento(const std::string& pastaXml,
                                                        const std::string& chave) {
    std::error_code erro;
    for (const auto& item :
         std::filesystem::directory_iterator(platform::resolvePath(pastaXml), erro)) {
        const std::string nome = item.path().filename().string();
        if (nome.starts_with("110111" + chave) && nome.ends_with("-procEventoCTe.xml")) {
            return item.path();
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<Attachment> anexosDoConhecimento(const std::string& caminhoEmpresa,
                                             const std::string& chave, bool cancelado) {
    const std::string pastaXml = caminhoEmpresa + "CTe/XML/";
    const std::string pastaPdf = caminhoEmpresa + "CTe/PDF/";
    std::vector<Attachment> anexos{
        anexo(platform::resolvePath(pastaXml + chave + "-cte.xml"), "application/xml")};
    if (!cancelado) {
        anexos.push_back(
            anexo(platform::resolvePath(pastaPdf + chave + "-cte.pdf"), "application/pdf"));
        return anexos;
    }
    if (const auto evento = eventoCancelamento(pastaXml, chave)) {
        anexos.push_back(anexo(*evento, "application/xml"));
    }
    anexos.push_back(anexo(platform::resolvePath(pastaPdf + chave + "CAN.pdf"), "application/pdf"));
    return anexos;
}

std::optional<std::string> anexoFaltando(const std::vector<Attachment>& anexos) {
    for (const Attachment& anexo : anexos) {
        std::error_code erro;
        if (!std::filesystem::is_regular_file(anexo.file, erro))
            return anexo.file.string();
    }
    return std::nullopt;
}

}  // namespace mail
