// VAREr2 starting on the demo company, DBF and Firebird: the emitter is loaded and the
// bill-of-lading query runs for every demo bill; what stops the start-up is told in the memo.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cte-tool/empresa_demo/empresa_demo.h"
#include "cte-tool/empresa_demo/gravador_firebird.h"
#include "cte-tool/empresa_demo/instalacao_dbf.h"
#include "cte/sefaz/test_certificate.h"
#include "db/dbf/dbf_backend.h"
#include "db/firebird/conexao.h"
#include "platform/ini_file.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The program installed on the company's volume (<raiz>/QV/CTE), as the host has it: the
// report templates start-up writes there are the ones the component reads beside the program.
std::string instalarPrograma(const fs::path& raiz) {
    const fs::path pasta = raiz / "QV" / "CTE";
    fs::create_directories(pasta);
    for (const char* item : {"VAREr2", "Schemas", "paises_bacen.csv"}) {
        fs::copy(fs::path(QV_PROGRAM_DIR) / item, pasta / item, fs::copy_options::recursive);
    }
    return (pasta / "VAREr2").string();
}

// The emitter's test certificate in <raiz>/QV/CERT, named in the company's settings.
void instalarCertificado(const fs::path& raiz) {
    fs::create_directories(raiz / "QV" / "CERT");
    const cte::sefaz::CertificadoTeste certificado =
        cte::sefaz::CriarCertificadoTeste({.CNPJ = "23456789000195",
                                           .RazaoSocial = "TRANSPORTES SERRA AZUL LTDA",
                                           .pasta = raiz / "QV" / "CERT"});
    platform::IniFile((raiz / "QV" / "FIRMA01" / "VeroviRI.ini").string())
        .writeString("CERTIFICADO", "SerieCertificado", certificado.NumeroSerie);
}

// A demo installation with the program and the certificate; returns the program.
std::string instalarEmpresa(const fs::path& raiz, const demo::EmpresaDemo& empresa) {
    demo::gravaInstalacaoDbf(raiz, empresa);
    instalarCertificado(raiz);
    return instalarPrograma(raiz);
}

enum class Base { Dbf, Firebird };

std::string nomeDaBase(const ::testing::TestParamInfo<Base>& base) {
    return base.param == Base::Dbf ? "Dbf" : "Firebird";
}

// The demo company on the chosen back-end (Firebird: a local file the program opens
// in-process), and runs of the program on it.
class EmissaoVarer2 : public ::testing::TestWithParam<Base> {
  protected:
    testing_support::PastaTemporaria raiz;

    void SetUp() override {
        const demo::EmpresaDemo empresa;
        programa_ = instalarEmpresa(raiz.caminho(), empresa);
        if (GetParam() == Base::Firebird) {
            demo::gravaBancoFirebird(bancoFirebird(), db::firebird::kUsuarioPadrao,
                                     db::firebird::senhaConfigurada(""), empresa);
            testing_support::gravarArquivo(
                raiz.caminho() / "QV" / "QVTALP.ini",
                "[GERAL]\r\nBDCS=1\r\nDIRSERVIDOR=" + raiz.str() + "\r\nFirebirdEmbarcado=S\r\n");
        }
    }

    std::string bancoFirebird() const { return (raiz.caminho() / "DEMO.fdb").string(); }

    void alterar(const std::string& comando) {
        if (GetParam() == Base::Dbf) {
            db::dbf::DbfBackend({raiz.caminho() / "QV" / "FIRMA01", raiz.caminho() / "QV"})
                .execute(comando);
        } else {
            db::firebird::configuraConexaoBD(bancoFirebird(), db::firebird::kUsuarioPadrao,
                                             db::firebird::senhaConfigurada(""))
                ->execute(comando);
        }
    }

    // The program's output for one operation on one bill of series "001".
    std::string executar(const std::string& operacao, const std::string& numero) const {
        const auto saida = testing_support::executarPrograma(
            programa_, {"\\QV\\FIRMA01", operacao, numero, "001", "000001", "DEMO"},
            {"QVCTE_UNIDADE=" + raiz.str()});
        EXPECT_EQ(saida.status, 0);
        EXPECT_EQ(saida.err, "");
        return saida.out;
    }

  private:
    std::string programa_;
};

bool contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

TEST_P(EmissaoVarer2, CadaConhecimentoDemoIniciaSemMensagem) {
    std::vector<std::string> numeros;
    {
        db::dbf::DbfBackend banco({raiz.caminho() / "QV" / "FIRMA01", raiz.caminho() / "QV"});
        auto linhas = banco.select("SELECT CODIGO_CRT FROM SICRTC");
        while (linhas->next()) {
            numeros.push_back(linhas->text("CODIGO_CRT"));
        }
    }
    ASSERT_GE(numeros.size(), 11u);
    for (const std::string& numero : numeros) {
        const std::string saida = executar("16", numero);
        EXPECT_FALSE(contem(saida, "Erro")) << numero << "\n" << saida;
        EXPECT_FALSE(contem(saida, "<EMITENTE>")) << numero << "\n" << saida;
        EXPECT_FALSE(contem(saida, "não encontrado")) << numero << "\n" << saida;
        EXPECT_FALSE(contem(saida, "Favor")) << numero << "\n" << saida;
    }
}

TEST_P(EmissaoVarer2, EmitenteSemNumeroParaAInicializacao) {
    alterar("UPDATE DADOSSIS SET NUMERO = ''");
    const std::string saida = executar("16", "101");
    EXPECT_TRUE(contem(saida, "<EMITENTE>\n    Nº do Endereço inválido\n")) << saida;
}

TEST_P(EmissaoVarer2, ConhecimentoInexistente) {
    const std::string saida = executar("16", "999");
    // Only the Firebird form stops on a missing bill; on DBF create-and-send reports it.
    EXPECT_EQ(contem(saida, "Conhecimento Transporte não encontrado na base de dados."),
              GetParam() == Base::Firebird)
        << saida;
}

TEST_P(EmissaoVarer2, FalhaDaConsultaEContada) {
    if (GetParam() == Base::Dbf) {
        fs::remove(raiz.caminho() / "QV" / "FIRMA01" / "SIESTOBS.DBF");
    } else {
        alterar("DROP TABLE SIESTOBS");
    }
    const std::string saida = executar("16", "101");
    EXPECT_TRUE(contem(saida, "Erro ao executar a consulta SQL \n\n Erro: ")) << saida;
}

INSTANTIATE_TEST_SUITE_P(Bases, EmissaoVarer2, ::testing::Values(Base::Dbf, Base::Firebird),
                         nomeDaBase);

// The CT-e OS checks read the bill's row: only the DBF back-end picks model 67.
TEST(EmissaoVarer2Dbf, RegistroEstadualCurtoAvisaNoCTeOS) {
    testing_support::PastaTemporaria raiz;
    const std::string programa = instalarEmpresa(raiz.caminho(), demo::EmpresaDemo());
    db::dbf::DbfBackend({raiz.caminho() / "QV" / "FIRMA01", raiz.caminho() / "QV"})
        .execute("UPDATE DADOSSIS SET NREST_EMP = '123'");
    const auto saida = testing_support::executarPrograma(
        programa, {"\\QV\\FIRMA01", "16", "108", "001"}, {"QVCTE_UNIDADE=" + raiz.str()});
    EXPECT_TRUE(
        contem(saida.out, "Favor verificar se o registro estadual da empresa esta correto."))
        << saida.out;
}

}  // namespace
