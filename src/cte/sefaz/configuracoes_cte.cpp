// Settings of the CT-e component: model, version, web services, TLS and file folders.
#include "cte/sefaz/configuracoes_cte.h"

#include "cte/xml/state_codes.h"
#include "platform/paths.h"

namespace cte::sefaz {

const char* NomeModeloDF(ModeloCTe modelo) {
    return modelo == ModeloCTe::moCTeOS ? "CTeOS" : "CTe";
}

double NumeroVersaoDF(VersaoCTe versao) {
    switch (versao) {
        case VersaoCTe::ve400:
            return 4.00;
        case VersaoCTe::ve300:
            return 3.00;
        case VersaoCTe::ve200:
            break;
    }
    return 2.00;
}

void WebServicesConf::setUF(std::string_view uf) {
    int codigo = xml::UFparaCodigo(uf);
    if (codigo == 0)
        return;
    ufCodigo_ = codigo;
    uf_ = xml::CodigoParaUF(codigo);
}

std::string ConfiguracoesCTe::PathSalvar() const {
    std::string pasta =
        Arquivos.PathSalvar.empty() ? platform::programFolder() + "Docs" : Arquivos.PathSalvar;
    if (pasta.back() != '/' && pasta.back() != '\\')
        pasta += '/';
    return pasta;
}

std::string ConfiguracoesCTe::IniServicos() const {
    return Arquivos.IniServicos.empty()
               ? platform::programFolder() + WebServices.ResourceName + ".ini"
               : Arquivos.IniServicos;
}

xml::ConfiguracaoGeracao ConfiguracoesCTe::Geracao() const {
    xml::ConfiguracaoGeracao geracao;
    geracao.RetirarAcentos = Geral.RetirarAcentos;
    geracao.RetirarEspacos = Geral.RetirarEspacos;
    geracao.IdentarXML = Geral.IdentarXML;
    if (!Geral.FormatoAlerta.empty()) {
        geracao.FormatoAlerta = Geral.FormatoAlerta;
    }
    return geracao;
}

}  // namespace cte::sefaz
