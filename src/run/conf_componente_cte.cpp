// Sets up the run's CT-e component and DACTE renderer: template, folders, settings.
#include "run/conf_componente_cte.h"

#include <charconv>
#include <optional>
#include <set>
#include <stdexcept>

#include "cte/xml/xml_text.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/version.h"

namespace run {
namespace {

using cte::model::TipoEmissao;
using cte::sefaz::TipoSSL;

// Emission types 1, 7 and 8 only warn when this template is absent, type 5 cannot go on without
// it, and the EnvioContingencia operation takes it without looking for the file.
constexpr const char* kModeloContingencia = "DACTE_3_00-Contig.fr3";
constexpr const char* kModeloDuasVias = "DACTE2Vias_3_00.fr3";

// PastaPrograma already ends in '/', so the folder name is appended directly; the result ends in
// '/' too, and callers add the bare template name.
std::string pastaModelos(const ContextoExecucao& contexto) {
    return contexto.PastaPrograma + "Report/";
}

bool existeModelo(const ContextoExecucao& contexto, const char* nome) {
    return platform::fileExists(pastaModelos(contexto) + nome);
}

// `final` closes the sentence after the folder, so each caller decides the spacing around its
// exclamation mark.
std::string naoEncontrado(const ContextoExecucao& contexto, const char* nome, const char* final) {
    return std::string("Arquivo '") + nome +
           "' não encontrado no diretório: " + pastaModelos(contexto) + final;
}

// Callers assign the template right after this call with no else branch, so it must never return:
// the user closes the message, then the process ends.
[[noreturn]] void encerrarSemModelo(const EntradaConfComponente& entrada, const char* nome) {
    entrada.mensagens.Mensagem(kTituloCTe, naoEncontrado(entrada.contexto, nome, " ! "),
                               ui::Botoes::Ok);
    platform::EncerrarPrograma();
}

// Accepts a number only when the whole trimmed text is one: " 2 " gives 2, while "2x", "+2", an
// empty text and a value too large for int give nothing.
std::optional<int> inteiro(std::string_view texto) {
    const std::string_view limpo = cte::xml::Aparar(texto);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(limpo.data(), limpo.data() + limpo.size(), valor);
    // from_chars stops quietly at the first character it cannot use, so `fim` has to reach the end
    // of the text, or "2x" would pass as 2.
    if (limpo.empty() || erro != std::errc() || fim != limpo.data() + limpo.size()) {
        return std::nullopt;
    }
    return valor;
}

// The template and what goes with it; the emission type when it had to be read.
std::optional<int> escolherModelo(ComponenteExecucao& destino,
                                  const EntradaConfComponente& entrada) {
    const ContextoExecucao& contexto = entrada.contexto;
    using enum CodigoOperacao;
    // For these operations the bill's emission type is never read. The caller then gets no type,
    // which rules out the MG exception and leaves FormaEmissao unassigned.
    static const std::set<CodigoOperacao> kPorOperacao = {
        Configuracao,    EnvioContingencia, VisualizaStatus, Inutilizacao, EnvioLote,
        ReimpressaoLote, RelatorioViagem,   ProvaCTe,        ProvaCTeOS,   Parametros};
    if (contexto.Operacao && kPorOperacao.count(*contexto.Operacao) != 0) {
        const char* modelo = nullptr;
        switch (*contexto.Operacao) {
            case EnvioContingencia:
                modelo = kModeloContingencia;
                break;
            case RelatorioViagem:
                modelo = "DACTE_3_02.fr3";
                break;
            case ProvaCTe:
                modelo = "DACTE_Rascunho.fr3";
                break;
            case ProvaCTeOS:
                modelo = "DACTE_OS_Rascunho.fr3";
                break;
            default:
                break;  // the template stays as it was
        }
        // Operations of the set without a template of their own, such as Inutilizacao, leave
        // Modelo alone. The file is not looked for here, so a missing one shows no message at this
        // point.
        if (modelo != nullptr) {
            destino.dacte.Modelo = pastaModelos(contexto) + modelo;
        }
        return std::nullopt;
    }
    // Without a callback the type counts as 0, which matches no branch below and keeps the current
    // template.
    const int tipo = entrada.tipoEmissao ? entrada.tipoEmissao() : 0;
    if (tipo == 1 || tipo == 7 || tipo == 8) {
        // The flag lives in `destino`, so setting up the same component again does not repeat the
        // warning. The run goes on because this branch picks another template.
        if (!existeModelo(contexto, kModeloContingencia) && !destino.avisoModeloContingencia) {
            entrada.mensagens.Mensagem(
                kTituloCTe, naoEncontrado(contexto, kModeloContingencia, " !"), ui::Botoes::Ok);
            destino.avisoModeloContingencia = true;
        }
        const std::string& meiaFolha = entrada.configuracao.DacteMeiaFolha;
        // The first character alone chooses the two-copy template; the default "N" and an empty
        // value go to the full-page one. The emptiness test must come first, before the character
        // is read.
        if (!meiaFolha.empty() && (meiaFolha[0] == '1' || meiaFolha[0] == '2')) {
            if (!existeModelo(contexto, kModeloDuasVias)) {
                encerrarSemModelo(entrada, kModeloDuasVias);
            }
            destino.dacte.Modelo = pastaModelos(contexto) + kModeloDuasVias;
            // Here the whole value counts: "1" also sets the user text, while "2" takes the same
            // template and leaves Usuario untouched.
            if (meiaFolha == "1") {
                destino.dacte.Usuario = "Q.V.";
            }
            // The observation is fetched only on this path, since the length matters only for the
            // two-copy template. 300 characters pass silently, 301 bring the notice, and the
            // set-up continues either way.
            const std::string observacao = entrada.observacao ? entrada.observacao() : "";
            if (cte::xml::ContarCaracteres(observacao) > 300) {
                entrada.mensagens.informacao(
                    "A observação deste CT-e possui mais de 300 caracteres e poderá não ser "
                    "exibida corretamente neste modelo de DACTE!");
            }
        } else {
            destino.dacte.Modelo = pastaModelos(contexto) + "DACTE_3_02.fr3";
        }
    } else if (tipo == 5) {
        // Type 5 prints on the contingency template itself, so its absence ends the process here
        // instead of giving the warning that types 1, 7 and 8 get.
        if (!existeModelo(contexto, kModeloContingencia)) {
            encerrarSemModelo(entrada, kModeloContingencia);
        }
        destino.dacte.Modelo = pastaModelos(contexto) + kModeloContingencia;
    }
    // The type goes back even when it chose no template, because the caller still needs it for the
    // state and the emission form.
    return tipo;
}

// Unreadable text is folded into 0 and ends in the default case, so a bad SSLType never stops the
// run: "5" gives LT_TLSv1_2, while "9" and "abc" give nothing.
std::optional<TipoSSL> tipoSSL(std::string_view valor) {
    switch (inteiro(valor).value_or(0)) {
        case 1:
            return TipoSSL::LT_SSLv2;
        case 2:
            return TipoSSL::LT_SSLv3;
        case 3:
            return TipoSSL::LT_TLSv1;
        case 4:
            return TipoSSL::LT_TLSv1_1;
        case 5:
            return TipoSSL::LT_TLSv1_2;
        case 6:
            return TipoSSL::LT_SSHv2;
        default:
            return std::nullopt;  // "0", empty or unknown: the component's own choice
    }
}

// The order of the list is the priority, and the format outranks the folder: a PNG in the QV
// folder wins over a BMP in the company's own. With none of the four present the result is empty.
std::string logo(const ContextoExecucao& contexto) {
    for (const std::string& candidato :
         {contexto.caminhoEmpresa("logocliente.png"), contexto.Unidade + "/QV/logocliente.png",
          contexto.caminhoEmpresa("logocliente.bmp"), contexto.Unidade + "/QV/logocliente.bmp"}) {
        const std::string caminho = platform::normalizePath(candidato);
        if (platform::fileExists(caminho)) {
            return platform::resolvePath(caminho).string();
        }
    }
    return {};
}

}  // namespace

void ConfComponenteCTe(ComponenteExecucao& destino, const EntradaConfComponente& entrada) {
    // Runs first because it may end the process over a missing template, before any component
    // setting is touched, and because the emission type it returns is used further down.
    const std::optional<int> tipoEmissao = escolherModelo(destino, entrada);
    const ContextoExecucao& contexto = entrada.contexto;
    const Configuracao& configuracao = entrada.configuracao;
    cte::sefaz::ComponenteCTe& componente = destino.componente;
    cte::sefaz::ConfiguracoesCTe& conf = componente.Configuracoes;

    conf.Certificados.NumeroSerie = configuracao.SerieCertificado;
    // The serial must be in SSL before dadosCertificado() is asked for the expiry date below. With
    // a blank serial no certificate is queried and ValidadeCertificado keeps its value.
    componente.SSL.NumeroSerie = configuracao.SerieCertificado;
    if (!configuracao.SerieCertificado.empty()) {
        destino.ValidadeCertificado = componente.SSL.dadosCertificado().DataVenc;
    }
    conf.Arquivos.PathSalvar = contexto.caminhoEmpresa("CTe/XML/");
    conf.Geral.Salvar = false;
    // A company in MG that consults by key a bill of type 8, the one mapped to teSVCSP below, must
    // ask SP. Every other operation or type keeps the company's own state; a type that was not
    // read never equals 8.
    const bool svcspDeMG = tipoEmissao == 8 && cte::xml::Aparar(entrada.empresa.UF) == "MG" &&
                           contexto.Operacao == CodigoOperacao::ConsultaChave;
    conf.WebServices.setUF(svcspDeMG ? "SP" : std::string(cte::xml::Aparar(entrada.empresa.UF)));
    conf.Arquivos.PathSchemas =
        contexto.PastaPrograma +
        (entrada.empresa.VersaoLayout == "3" ? "Schemas/V300/" : "Schemas/V200/");
    // Has to follow the assignment above, since it replaces that folder: when the ini asks for
    // 4.00, the company's VersaoLayout no longer matters. VersaoDF is assigned only in this case.
    if (configuracao.leiaute.versao400()) {
        conf.Arquivos.PathSchemas = contexto.PastaPrograma + "Schemas/V400/";
        conf.Geral.VersaoDF = cte::sefaz::VersaoCTe::ve400;
    }
    conf.WebServices.Visualizar = false;
    conf.WebServices.ProxyHost = configuracao.ProxyHost;
    conf.WebServices.ProxyPort = configuracao.ProxyPorta;
    conf.WebServices.ProxyUser = configuracao.ProxyUsuario;
    conf.WebServices.ProxyPass = configuracao.ProxySenha;
    destino.dacte.Sistema = "QV CTe - Versão " + platform::programVersion();
    if (const auto ssl = tipoSSL(configuracao.SSLType)) {
        conf.WebServices.SSLType = *ssl;
    }
    // Seconds become milliseconds: the default 60 gives 60000. LerConfiguracao limits the value to
    // 3600, so the product stays far below the int limit.
    conf.WebServices.TimeOut = configuracao.TimeOutSegundos * 1000;
    conf.WebServices.AjustaAguardaConsultaRet = true;
    conf.WebServices.Tentativas = 5;
    // The authority's protocol of the key is taken as it comes: a digest that differs must not
    // leave a CT-e it authorised unrecorded.
    conf.Geral.ValidarDigest = false;
    // A type that was not read counts as 0 and, like any type not listed, leaves FormaEmissao as
    // the component had it.
    switch (tipoEmissao.value_or(0)) {
        case 1:
            conf.Geral.FormaEmissao = TipoEmissao::teNormal;
            break;
        case 5:
            conf.Geral.FormaEmissao = TipoEmissao::teFSDA;
            break;
        case 7:
            conf.Geral.FormaEmissao = TipoEmissao::teSVCRS;
            break;
        case 8:
            conf.Geral.FormaEmissao = TipoEmissao::teSVCSP;
            break;
        default:
            break;
    }
    // Only exactly "P" selects production; an empty or any other value goes to homologation, so a
    // badly filled field cannot issue real documents.
    const bool producao = entrada.empresa.CFG_CTE == "P";
    conf.WebServices.Ambiente =
        producao ? cte::model::TipoAmbiente::taProducao : cte::model::TipoAmbiente::taHomologacao;
    destino.TextoAmbiente = producao ? "Produção " : "Homologação ";
    destino.dacte.Retrato = true;
    destino.dacte.PastaPDF = contexto.caminhoEmpresa("CTe/PDF/");
    const std::string copias(cte::xml::Aparar(configuracao.NumCopias));
    const std::optional<int> numero = inteiro(copias);
    // A blank value falls back to 1 copy below, but text that is not a number is refused: "2"
    // gives 2, "duas" throws. By then the settings above have already been applied.
    if (!copias.empty() && !numero) {
        throw std::runtime_error("'" + copias +
                                 "' não é um número de cópias válido (VeroviRI.ini, NumCopias)");
    }
    destino.dacte.NumCopias = numero.value_or(1);
    destino.dacte.Logo = logo(contexto);
}

}  // namespace run
