// A separate CT-e component for operations that must leave the run's own untouched.
#include "operations/componente_privado.h"

#include "cte/sefaz/certificate_store.h"
#include "cte/xml/xml_text.h"
#include "operations/autoridades_servidor.h"
#include "run/conf_componente_cte.h"

namespace operations {

// Builds a fresh component on each call and hands its ownership to the caller; the settings are
// copied in from execucao, which is const here, so later changes to the result do not reach the
// run's component.
std::unique_ptr<cte::sefaz::ComponenteCTe> ComponentePrivado(const run::Execucao& execucao) {
    auto componente = std::make_unique<cte::sefaz::ComponenteCTe>(
        cte::sefaz::RepositorioCertificados(cte::sefaz::RepositorioCertificados::pastaPadrao()));
    const run::Configuracao& configuracao = execucao.configuracao;
    cte::sefaz::ConfiguracoesCTe& conf = componente->Configuracoes;
    // The serial number is set in both the configuration and the SSL object; keep the two equal.
    conf.Certificados.NumeroSerie = configuracao.SerieCertificado;
    componente->SSL.NumeroSerie = configuracao.SerieCertificado;
    conf.Geral.FormaEmissao = cte::model::TipoEmissao::teNormal;
    conf.Geral.Salvar = false;
    conf.Arquivos.PathSchemas =
        execucao.contexto.PastaPrograma +
        (configuracao.leiaute.versao400() ? "Schemas/V400/" : "Schemas/V300/");
    // Trimmed so that padding blanks in the company record do not become part of the state code.
    conf.WebServices.setUF(cte::xml::Aparar(execucao.dadosEmpresa.UF));
    conf.WebServices.ProxyHost = configuracao.ProxyHost;
    conf.WebServices.ProxyPort = configuracao.ProxyPorta;
    conf.WebServices.ProxyUser = configuracao.ProxyUsuario;
    conf.WebServices.ProxyPass = configuracao.ProxySenha;
    // The run may have no component yet; the new one then keeps its own defaults for these two
    // settings.
    if (execucao.componente != nullptr) {
        const cte::sefaz::ConfiguracoesCTe& principal =
            execucao.componente->componente.Configuracoes;
        conf.WebServices.SSLType = principal.WebServices.SSLType;
        conf.Geral.VersaoDF = principal.Geral.VersaoDF;
    }
    confiarAutoridadesDaInstalacao(conf, execucao.contexto.PastaPrograma);
    return componente;
}

}  // namespace operations
