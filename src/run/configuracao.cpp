// Reads VeroviRI.ini and QVTALP.ini for the run, writing defaults for missing keys.
#include "run/configuracao.h"

#include <charconv>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/texto_campo.h"
#include "run/configuracao_leiaute.h"

namespace run {

namespace {

// Reads the key, first writing `padrao` into the file when the key is missing or blank.
std::string lerComPadrao(platform::IniFile& ini, const char* secao, const char* chave,
                         const std::string& padrao) {
    if (platform::trim(ini.readString(secao, chave)).empty()) {
        ini.writeString(secao, chave, padrao);
    }
    return ini.readString(secao, chave);
}

int paraInteiro(const platform::IniFile& ini, const char* secao, const char* chave,
                const std::string& valor) {
    const std::string texto = platform::trim(valor);
    int numero = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size()) {
        throw std::runtime_error("O valor \"" + valor + "\" da chave " + chave + " da seção [" +
                                 secao + "] do arquivo " + ini.path() +
                                 " não é um número inteiro válido.");
    }
    return numero;
}

// BDCS: 0 the DBF tables, 1 Firebird.
db::Banco paraBanco(const platform::IniFile& qvtalp, const std::string& valor) {
    switch (paraInteiro(qvtalp, "GERAL", "BDCS", valor)) {
        case 0:
            return db::Banco::Dbf;
        case 1:
            return db::Banco::Firebird;
        default:
            throw std::runtime_error("O valor \"" + valor +
                                     "\" da chave BDCS da seção [GERAL] do arquivo " +
                                     qvtalp.path() + " não é 0 (DBF) nem 1 (Firebird).");
    }
}

}  // namespace

std::string caminhoQvtalp(const ContextoExecucao& contexto) {
    return contexto.caminhoRaiz("QVTALP.ini");
}

Configuracao LerConfiguracao(ContextoExecucao& contexto,
                             const SelecaoCertificado& selecionarCertificado) {
    Configuracao c;
    platform::IniFile verovi(contexto.caminhoEmpresa("VeroviRI.ini"));

    if (platform::trim(verovi.readString("CERTIFICADO", "SerieCertificado")).empty()) {
        const std::string serie = selecionarCertificado ? selecionarCertificado() : std::string();
        verovi.writeString("CERTIFICADO", "SerieCertificado", serie);
    }
    c.SerieCertificado = verovi.readString("CERTIFICADO", "SerieCertificado");
    c.AvisoVencCertificado =
        paraInteiro(verovi, "CERTIFICADO", "AvisoVencCertificado",
                    lerComPadrao(verovi, "CERTIFICADO", "AvisoVencCertificado", "15"));

    c.atualizado = lerComPadrao(verovi, "CTe", "atualizado", "");
    c.gravarLogCTe = lerComPadrao(verovi, "CTe", "gravarLogCTe", "N");
    c.DiretorioXML = platform::trim(verovi.readString("CTe", "DiretorioXML"));
    c.NumCopias = lerComPadrao(verovi, "CTe", "NumCopias", "1");
    c.ExibirDadosAutorizacao = lerComPadrao(verovi, "CTe", "ExibirDadosAutorizacao", "");
    c.ExibirNomeFantasiaDacte = lerComPadrao(verovi, "CTe", "ExibirNomeFantasiaDacte", "N");
    c.OBS_CPG = lerComPadrao(verovi, "CTe", "OBS_CPG", "N");
    c.visualizaStatus = lerComPadrao(verovi, "CTe", "visualizaStatus", "");
    c.DacteMeiaFolha = lerComPadrao(verovi, "CTe", "DacteMeiaFolha", "N");
    c.SSLType = lerComPadrao(verovi, "CTe", "SSLType", "0");
    c.ProxyHost = lerComPadrao(verovi, "PROXY", "HOST", "");
    c.ProxyUsuario = lerComPadrao(verovi, "PROXY", "USUARIO", "");
    c.ProxySenha = lerComPadrao(verovi, "PROXY", "SENHA", "");
    c.ProxyPorta = lerComPadrao(verovi, "PROXY", "PORTA", "");
    c.emailBackUP = lerComPadrao(verovi, "NFE", "emailBackUP", "");
    // Ours, not the host's: read only, never written into its file.
    c.EmitentesRelatorioViagem =
        platform::trim(verovi.readString("CTe", "EmitentesRelatorioViagem"));
    c.leiaute = lerLeiaute(verovi);
    if (const std::string segundos = verovi.readString("CTe", "TimeOutSegundos");
        !platform::trim(segundos).empty()) {
        c.TimeOutSegundos = paraInteiro(verovi, "CTe", "TimeOutSegundos", segundos);
        if (c.TimeOutSegundos <= 0 || c.TimeOutSegundos > 3600) {
            throw std::runtime_error(
                "O valor \"" + segundos + "\" da chave TimeOutSegundos da seção [CTe] do arquivo " +
                verovi.path() + " deve ser um número de segundos de 1 a 3600.");
        }
    }

    platform::IniFile qvtalp(caminhoQvtalp(contexto));
    contexto.BancoDados = paraBanco(qvtalp, lerComPadrao(qvtalp, "GERAL", "BDCS", "0"));
    c.DirServidor = lerComPadrao(qvtalp, "GERAL", "DIRSERVIDOR", "");
    c.FirebirdEmbarcado = firebirdEmbarcado(qvtalp);
    return c;
}

bool firebirdEmbarcado(const platform::IniFile& qvtalp) {
    const std::string embarcado = platform::trim(qvtalp.readString("GERAL", "FirebirdEmbarcado"));
    return embarcado == "S" || embarcado == "s" || embarcado == "1";
}

}  // namespace run
