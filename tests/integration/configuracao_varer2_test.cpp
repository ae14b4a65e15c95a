// Operation 4 end to end: the real VAREr2 on the demo company edits VeroviRI.ini through the
// configuration dialog on the terminal, and a company without the file is led to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "integration/teste_varer2.h"
#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

using testing_support::BaseDemo;
using testing_support::lerArquivo;

// Plays the dialog by feeding one answer per line, the last one picking the button, and judges the
// result from the ini file on disk. Tests that edit an existing file first take a baseline with
// arquivoCompleto(), then run the program with answers, then look up single keys with chave() or
// compare whole texts. semChavesEditadas() narrows that comparison to the lines the dialog must
// leave alone.
class ConfiguracaoVarer2 : public testing_support::TesteVarer2 {
  protected:
    fs::path veroviRI() const { return pastaEmpresa() / "VeroviRI.ini"; }

    // The file as start-up leaves it (every key it knows written), after a dialog closed at
    // once.
    std::string arquivoCompleto() const {
        executar("4", "000101");
        return lerArquivo(veroviRI());
    }

    std::string chave(const char* secao, const char* nome) const {
        return platform::IniFile(veroviRI().string()).readString(secao, nome);
    }

    // The file's lines but those of the keys the dialog writes.
    static std::string semChavesEditadas(const std::string& texto) {
        std::string resto;
        std::size_t inicio = 0;
        while (inicio < texto.size()) {
            const std::size_t fim = texto.find('\n', inicio);
            // A line keeps its own break, so endings are compared too, and the last line may lack
            // one. In "A\r\nB" the first pass takes three characters and moves inicio to 3; the
            // second finds no break, takes B and ends the loop.
            const std::string linha =
                texto.substr(inicio, fim == std::string::npos ? fim : fim - inicio + 1);
            bool editada = false;
            // The equals sign limits the match to whole key names at the start of a line; the
            // section is not considered.
            for (const char* chave : {"SerieCertificado=", "DACTE=", "NumCopias=", "HOST=",
                                      "USUARIO=", "SENHA=", "PORTA=", "ExibirDadosAutorizacao="}) {
                editada = editada || linha.starts_with(chave);
            }
            if (!editada) {
                resto += linha;
            }
            inicio = fim == std::string::npos ? texto.size() : fim + 1;
        }
        return resto;
    }
};

// Certificate, host, port, user, password, batch, orientation, copies, authorisation data, button.
TEST_P(ConfiguracaoVarer2, GravarEscreveOsValoresDigitadosEMantemOsDemais) {
    const std::string antes = arquivoCompleto();
    // Kept because the port typed below, 8o80, contains a letter and is refused.
    const std::string porta = chave("PROXY", "PORTA");
    const std::string saida =
        executar("4", "000101", {}, "\nproxy.serraazul\n8o80\nfrete\nS3nh@Forte\n2\n2\n3\nS\n1\n");
    EXPECT_TRUE(contem(saida, "Configuração Conhecimento Transporte Eletrônico")) << saida;
    EXPECT_TRUE(contem(saida, "Alterações realizadas com sucesso!")) << saida;
    EXPECT_TRUE(contem(saida, "aceita apenas dígitos")) << saida;
    EXPECT_FALSE(contem(saida, "S3nh@Forte")) << "a senha foi exibida\n" << saida;

    EXPECT_EQ(chave("PROXY", "HOST"), "proxy.serraazul");
    EXPECT_EQ(chave("PROXY", "PORTA"), porta);  // the refused port left it as it was
    EXPECT_EQ(chave("PROXY", "USUARIO"), "frete");
    EXPECT_EQ(chave("PROXY", "SENHA"), "S3nh@Forte");
    // The orientation is stored one below the typed choice: 2 gives 1.
    EXPECT_EQ(chave("CTe", "DACTE"), "1");
    EXPECT_EQ(chave("CTe", "NumCopias"), "3");
    EXPECT_EQ(chave("CTe", "ExibirDadosAutorizacao"), "S");
    EXPECT_EQ(semChavesEditadas(lerArquivo(veroviRI())), semChavesEditadas(antes));
}

TEST_P(ConfiguracaoVarer2, FecharNaoGravaNada) {
    const std::string antes = arquivoCompleto();
    // Valid answers throughout, but the last one picks button 2, so the file must stay identical
    // to the baseline, edited keys included.
    executar("4", "000101", {}, "\nproxy.serraazul\n3128\nfrete\nS3nh@Forte\n\n\n3\nS\n2\n");
    EXPECT_EQ(lerArquivo(veroviRI()), antes);
}

TEST_P(ConfiguracaoVarer2, EmpresaSemVeroviRIVaiParaAConfiguracao) {
    fs::remove(veroviRI());
    // Seven blank answers leave the fields up to the orientation as offered, 5 sets the copies,
    // another blank passes the authorisation data and 1 saves.
    const std::string saida = executar("1", "000101", {}, "\n\n\n\n\n\n\n5\n\n1\n");
    EXPECT_TRUE(contem(saida, "Configuração Conhecimento Transporte Eletrônico")) << saida;
    EXPECT_TRUE(contem(saida, "Alterações realizadas com sucesso!")) << saida;
    EXPECT_FALSE(contem(saida, "Enviando CT-e")) << saida;
    EXPECT_EQ(chave("CERTIFICADO", "AvisoVencCertificado"), "15");
    EXPECT_EQ(chave("CTe", "gravarLogCTe"), "N");
    EXPECT_EQ(chave("CTe", "NumCopias"), "5");
    EXPECT_EQ(chave("CTe", "DACTE"), "0");
    EXPECT_EQ(chave("CTe", "ExibirDadosAutorizacao"), "N");
    EXPECT_TRUE(platform::IniFile(veroviRI().string()).hasKey("PROXY", "SENHA"));
    // In CRLF text the longer pattern starts one character earlier: in "A=1\r\n[B]" they are found
    // at 4 and 3. If neither occurs, npos + 1 wraps to 0 and the check fails.
    EXPECT_EQ(lerArquivo(veroviRI()).find("\n["), lerArquivo(veroviRI()).find("\r\n[") + 1)
        << "finais de linha CRLF";
}

INSTANTIATE_TEST_SUITE_P(Bases, ConfiguracaoVarer2,
                         ::testing::Values(BaseDemo::Dbf, BaseDemo::Firebird,
                                           BaseDemo::FirebirdServidor),
                         testing_support::nomeDaBase);

}  // namespace
