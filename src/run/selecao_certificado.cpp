// Lets the user choose the company certificate among those the certificate folder holds.
#include "run/selecao_certificado.h"

#include "cte/sefaz/certificate_store.h"
#include "platform/date_time.h"

namespace run {

// Turns the list of certificates into a menu and the user's pick into a serial number. An empty
// list never reaches the selection window: a message naming the folder is shown and an empty
// string returned. The folder variant only gathers the arguments from the default store and
// delegates here.
std::string escolherCertificado(const std::vector<cte::sefaz::DadosCertificado>& disponiveis,
                                const std::string& pastaCertificados, ui::SelectionWindow& selecao,
                                ui::MessageWindow& mensagens) {
    if (disponiveis.empty()) {
        mensagens.Mensagem("Certificado Digital",
                           "Nenhum certificado digital disponível na pasta " + pastaCertificados +
                               ".\r\nCopie o arquivo .pfx da empresa e o arquivo .senha com a "
                               "senha dele para essa pasta e execute novamente.",
                           ui::Botoes::Ok);
        return {};
    }
    std::vector<std::string> linhas;
    for (const auto& certificado : disponiveis) {
        // One line per certificate in the same order, so the chosen index can be used on
        // `disponiveis` directly; filtering or sorting only one of them would return another
        // certificate's serial.
        linhas.push_back(certificado.RazaoSocial + " - CNPJ " + certificado.CNPJ + " - vence em " +
                         platform::dateToStr(certificado.DataVenc) + " - série " +
                         certificado.NumeroSerie);
    }
    const auto escolha = selecao.escolher("Selecione o certificado digital da empresa", linhas);
    // A cancelled choice gives the same empty string as an empty folder.
    return escolha ? disponiveis[*escolha].NumeroSerie : std::string();
}

std::string escolherCertificadoDaPasta(ui::SelectionWindow& selecao, ui::MessageWindow& mensagens) {
    const cte::sefaz::RepositorioCertificados repositorio(
        cte::sefaz::RepositorioCertificados::pastaPadrao());
    return escolherCertificado(repositorio.Listar(), repositorio.pasta().string(), selecao,
                               mensagens);
}

}  // namespace run
