// Operation 8 dispatched by VAREr2 on the demo company, DBF and Firebird: a bill never
// transmitted is reported, and an authorised CT-e whose XML is missing names the file and
// queues nothing instead of claiming success.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "cte/sefaz/test_certificate.h"
#include "db/firebird/conexao.h"
#include "platform/ini_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the VAREr2 executable as a separate process on a freshly built demo company, once for each
// database, and judges it by exit status, standard output and standard error. The fixture copies
// the program into a temporary tree, creates a certificate and records its serial in the company's
// INI before the test body starts. For Firebird the same company data also goes into a database
// file, with one more INI written beside it. Both tests then call one helper, which passes the
// tree's root through the environment.
enum class Base { Dbf, Firebird };

// The demo company with the program in <raiz>/QV/CTE and the emitter's test certificate.
class Operacao8 : public ::testing::TestWithParam<Base> {
  protected:
    void SetUp() override {
        const demo::EmpresaDemo empresa;
        demo::gravaInstalacaoDbf(raiz_.caminho(), empresa);
        const fs::path programa = raiz_.caminho() / "QV" / "CTE";
        fs::create_directories(programa);
        // The recursive option matters for Schemas: without it, fs::copy would leave out
        // subfolders such as V300.
        for (const char* item : {"VAREr2", "Schemas", "paises_bacen.csv"}) {
            fs::copy(fs::path(QV_PROGRAM_DIR) / item, programa / item, fs::copy_options::recursive);
        }
        fs::create_directories(raiz_.caminho() / "QV" / "CERT");
        const auto certificado =
            cte::sefaz::CriarCertificadoTeste({.CNPJ = "23456789000195",
                                               .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                               .pasta = raiz_.caminho() / "QV" / "CERT"});
        // The serial is known only once the certificate exists, so this write has to follow its
        // creation.
        platform::IniFile((raiz_.caminho() / "QV" / "FIRMA01" / "VeroviRI.ini").string())
            .writeString("CERTIFICADO", "SerieCertificado", certificado.NumeroSerie);
        // Firebird is added on top of the DBF installation from the same empresa object, so one
        // set of expectations serves both bases.
        if (GetParam() == Base::Firebird) {
            demo::gravaBancoFirebird((raiz_.caminho() / "DEMO.fdb").string(),
                                     db::firebird::kUsuarioPadrao,
                                     db::firebird::senhaConfigurada(""), empresa);
            testing_support::gravarArquivo(
                raiz_.caminho() / "QV" / "QVTALP.ini",
                "[GERAL]\r\nBDCS=1\r\nDIRSERVIDOR=" + raiz_.str() + "\r\nFirebirdEmbarcado=S\r\n");
        }
    }

    // The memo on standard output, the waiting texts on standard error.
    testing_support::Saida executar(const std::string& numero) const {
        const auto saida = testing_support::executarPrograma(
            (raiz_.caminho() / "QV" / "CTE" / "VAREr2").string(),
            {"\\QV\\FIRMA01", "8", numero, "001", "000001", "DEMO"},
            {"QVCTE_UNIDADE=" + raiz_.str()});
        // Zero is expected even when the operation reports a problem, as both tests here do.
        // EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_EQ(saida.status, 0);
        return saida;
    }

    testing_support::PastaTemporaria raiz_;
};

TEST_P(Operacao8, ConhecimentoNaoTransmitido) {
    const auto [status, saida, espera] = executar("101");
    // An empty standard error shows that the run stopped before announcing any e-mail work.
    EXPECT_EQ(espera, "");
    EXPECT_NE(saida.find("Conhecimento Transporte não encontrado na base de dados."),
              std::string::npos)
        << saida;
    EXPECT_EQ(saida.find("Enviado com sucesso"), std::string::npos) << saida;
}

TEST_P(Operacao8, XmlAusenteENomeado) {
    const auto [status, saida, espera] = executar("110");
    EXPECT_EQ(espera, "Aguarde: Enviando Email (PDF - XML). ()\n");
    EXPECT_NE(saida.find("O e-mail não foi colocado na fila de envio: arquivo não encontrado"),
              std::string::npos)
        << saida;
    // Only the tail of the path is compared, since the root is temporary. Digits 26 to 34 of the
    // key, 000000110, are the bill's number.
    EXPECT_NE(saida.find("/XML/35261223456789000195570010000001101482139074-cte.xml"),
              std::string::npos)
        << saida;
    EXPECT_EQ(saida.find("Enviado com sucesso"), std::string::npos) << saida;
}

INSTANTIATE_TEST_SUITE_P(Bases, Operacao8, ::testing::Values(Base::Dbf, Base::Firebird),
                         [](const auto& base) {
                             return std::string(base.param == Base::Dbf ? "Dbf" : "Firebird");
                         });

}  // namespace
