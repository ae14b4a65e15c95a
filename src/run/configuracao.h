#pragma once

#include <functional>
#include <string>

#include "cte/builders/leiaute_cte.h"
#include "platform/ini_file.h"
#include "run/contexto_execucao.h"

namespace run {

inline constexpr int kTimeOutSegundosPadrao = 60;

// What VeroviRI.ini and QVTALP.ini say for this run.
struct Configuracao {
    std::string SerieCertificado;
    int AvisoVencCertificado = 15;
    std::string atualizado;
    std::string gravarLogCTe;
    std::string DiretorioXML;
    std::string NumCopias;
    std::string ExibirDadosAutorizacao;
    std::string ExibirNomeFantasiaDacte;
    std::string OBS_CPG;
    std::string visualizaStatus;
    std::string DacteMeiaFolha;
    std::string SSLType;
    std::string ProxyHost;
    std::string ProxyUsuario;
    std::string ProxySenha;
    std::string ProxyPorta;
    std::string emailBackUP;
    // CNPJs of the companies offered the travel report after a send, separated by ";".
    std::string EmitentesRelatorioViagem;
    // Seconds an authority call may go without a byte moving ([CTe] TimeOutSegundos, ours,
    // read only): a busy authority's reception takes tens of seconds.
    int TimeOutSegundos = kTimeOutSegundosPadrao;
    std::string DirServidor;  // QVTALP.ini: folder of the Firebird database
    // Ours, read only: a DIRSERVIDOR without a host opens the file in this process instead of
    // through the local server (tests and single-user installations).
    bool FirebirdEmbarcado = false;
    // Ours, read only: [CTe] VersaoLayout and the IBS/CBS of layout 4.00.
    cte::builders::LeiauteCTe leiaute;
};

// Lets the user pick the company certificate; returns its serial number, empty when cancelled.
using SelecaoCertificado = std::function<std::string()>;

// Reads VeroviRI.ini and QVTALP.ini, writing every missing or blank key back with its default
// (DiretorioXML excepted), and sets BancoDados in the context. A blank certificate serial runs
// `selecionarCertificado` when given; without it the serial stays blank. A value that must be
// an integer and is not throws std::runtime_error naming the file and the key.
Configuracao LerConfiguracao(ContextoExecucao& contexto,
                             const SelecaoCertificado& selecionarCertificado);

// The QVTALP.ini of the host's root folder.
std::string caminhoQvtalp(const ContextoExecucao& contexto);

// QVTALP.ini [GERAL] FirebirdEmbarcado (ours, read only): open a local database with the
// embedded engine instead of through the local server.
bool firebirdEmbarcado(const platform::IniFile& qvtalp);

}  // namespace run
