#pragma once

// The demo company installed under a temporary root for end-to-end runs of VAREr2: its DBF
// tables, the program with its schemas, a certificate for the company, optionally its Firebird
// database, and the local authority the program is pointed at.

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "cte/sefaz/test_certificate.h"
#include "db/firebird/conexao.h"
#include "platform/texto_campo.h"
#include "simulador.h"
#include "support/temp_dir.h"

namespace testing_support {

// Where the demo's Firebird database goes and how the program reaches it.
struct BaseFirebirdDemo {
    std::string banco;        // the database the demo rows are written to
    std::string senha;        // SYSDBA's
    std::string dirServidor;  // QVTALP.ini DIRSERVIDOR
    bool embarcado = false;   // QVTALP.ini FirebirdEmbarcado: the file opened in the program
};

// Owns the running authority: destroying this value destroys the simulator, so keep it for as long
// as the program is run.
struct InstalacaoVarer2 {
    std::string programa;
    std::unique_ptr<simulador::Simulador> simulador;
};

inline std::filesystem::path pastaEmpresaDemo(const std::filesystem::path& raiz) {
    return raiz / "QV" / "FIRMA01";
}

// The settings file must already exist with a SerieCertificado key; without the key the text is
// written back unchanged and no error is raised. The pattern stops before CR or LF, so line
// endings survive. A "$" in the serial would be read as a replacement escape.
inline void definirSerieCertificado(const std::filesystem::path& raiz, const std::string& serie) {
    const std::filesystem::path ini = pastaEmpresaDemo(raiz) / "VeroviRI.ini";
    gravarArquivo(ini, std::regex_replace(lerArquivo(ini), std::regex("SerieCertificado=[^\r\n]*"),
                                          "SerieCertificado=" + serie));
}

inline constexpr const char* kCNPJDemo = "23456789000195";

// `linhas`: a scaled demo company (see demo::EmpresaDemo). `cnpj`: the company's CNPJ, on its
// certificate and in DADOSSIS (another one than the demo's: its own trucks follow it).
inline InstalacaoVarer2 instalarVarer2(const std::filesystem::path& raiz,
                                       const std::optional<BaseFirebirdDemo>& firebird,
                                       std::size_t linhas = 0,
                                       const std::string& cnpj = kCNPJDemo) {
    namespace fs = std::filesystem;
    const demo::EmpresaDemo empresa(linhas);
    demo::gravaInstalacaoDbf(raiz, empresa);
    const fs::path pastaPrograma = raiz / "QV" / "CTE";
    fs::create_directories(pastaPrograma);
    for (const char* item : {"VAREr2", "Schemas", "paises_bacen.csv"}) {
        fs::copy(fs::path(QV_PROGRAM_DIR) / item, pastaPrograma / item,
                 fs::copy_options::recursive);
    }
    fs::create_directories(raiz / "QV" / "CERT");
    const cte::sefaz::CertificadoTeste certificado =
        cte::sefaz::CriarCertificadoTeste({.CNPJ = cnpj,
                                           .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                           .diasValidade = 365,
                                           .pasta = raiz / "QV" / "CERT"});
    definirSerieCertificado(raiz, certificado.NumeroSerie);
    if (firebird) {
        demo::gravaBancoFirebird(firebird->banco, db::firebird::kUsuarioPadrao, firebird->senha,
                                 empresa);
        gravarArquivo(raiz / "QV" / "QVTALP.ini",
                      "[GERAL]\r\nBDCS=1\r\nDIRSERVIDOR=" + firebird->dirServidor + "\r\n" +
                          (firebird->embarcado ? "FirebirdEmbarcado=S\r\n" : ""));
    }
    InstalacaoVarer2 instalacao{
        .programa = (pastaPrograma / "VAREr2").string(),
        .simulador = std::make_unique<simulador::Simulador>(
            simulador::OpcoesSimulador{.pasta = raiz / "sefaz",
                                       .autoridadeClientes = certificado.arquivoAC,
                                       .pastaSchemas = pastaPrograma / "Schemas" / "V300",
                                       .porta = 0,
                                       .segundosSemResposta = 8})};
    fs::copy_file(instalacao.simulador->tabelaServicos(), pastaPrograma / "CTeServicos.ini");
    fs::copy_file(instalacao.simulador->certificado().autoridade,
                  pastaPrograma / "CTeServicos-ac.pem");
    return instalacao;
}

}  // namespace testing_support
