// The configuration dialog: what it writes into VeroviRI.ini and what it refuses.

#include "operations/configuracao_cte.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <csignal>

#include "platform/shutdown.h"
#include "support/campos_configuracao.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "ui/scripted/scripted_ui.h"

namespace {

namespace fs = std::filesystem;

using operations::CamposConfiguracao;
using testing_support::gravarArquivo;
using testing_support::lerArquivo;

// A company file as the host leaves it: Windows-1252 ("Situação" in a comment), CRLF, keys the
// dialog does not edit, and its own keys in another order.
const std::string kVeroviRI =
    "; Configura\xe7\xe3o da empresa\r\n"
    "[CERTIFICADO]\r\n"
    "SerieCertificado=0A1B2C\r\n"
    "AvisoVencCertificado=30\r\n"
    "[CTe]\r\n"
    "gravarLogCTe=S\r\n"
    "NumCopias=2\r\n"
    "ExibirDadosAutorizacao=S\r\n"
    "DACTE=1\r\n"
    "[PROXY]\r\n"
    "PORTA=3128\r\n"
    "HOST=proxy.local\r\n"
    "USUARIO=jo\xe3o\r\n"
    "SENHA=segredo\r\n"
    "[NFE]\r\n"
    "emailBackUP=copia@serraazul.com.br\r\n";

using testing_support::camposDoArquivo;

// What start-up reads from kVeroviRI.
run::Configuracao configuracaoDoArquivo() {
    // The fields hold UTF-8, so the single byte e3 of "joão" in the file becomes c3 a3 here.
    // DACTE=1 has no counterpart in this list, which is what SemAlteracoesSoODacteVoltaARetrato
    // relies on.
    run::Configuracao lida;
    lida.SerieCertificado = "0A1B2C";
    lida.ProxyHost = "proxy.local";
    lida.ProxyPorta = "3128";
    lida.ProxyUsuario = "jo\xc3\xa3o";
    lida.ProxySenha = "segredo";
    lida.NumCopias = "2";
    lida.ExibirDadosAutorizacao = "S";
    return lida;
}

// Each test gets its own temporary folder. arquivo() only builds the path and creates nothing, so
// a test that needs the company file must write kVeroviRI first.
class ConfiguracaoTest : public ::testing::Test {
  protected:
    testing_support::PastaTemporaria pasta;
    fs::path arquivo() const { return pasta.caminho() / "VeroviRI.ini"; }
};

// Changes five fields and compares the whole file, so a key that moved, a lost comment, a changed
// line ending or a re-encoded name would all fail it.
TEST_F(ConfiguracaoTest, GravarMantemOQueNaoEditaCodificacaoEFinaisDeLinha) {
    gravarArquivo(arquivo(), kVeroviRI);
    CamposConfiguracao campos = camposDoArquivo();
    campos.Certificado = "FF00";
    campos.ProxySenha = "nova senha";
    // An emptied field keeps its key with nothing after the equals sign, "PORTA=", and the line is
    // not removed.
    campos.ProxyPorta = "";
    campos.NumCopias = "12";
    campos.ExibirInformacoesAutorizacao = false;
    operations::gravarConfiguracao(arquivo().string(), campos);
    // The bytes are compared, not the text: USUARIO goes in as UTF-8 and must come out as the
    // single byte e3, like the untouched comment line. PORTA stays before HOST, because existing
    // keys are rewritten where they stand.
    EXPECT_EQ(lerArquivo(arquivo()),
              "; Configura\xe7\xe3o da empresa\r\n"
              "[CERTIFICADO]\r\n"
              "SerieCertificado=FF00\r\n"
              "AvisoVencCertificado=30\r\n"
              "[CTe]\r\n"
              "gravarLogCTe=S\r\n"
              "NumCopias=12\r\n"
              "ExibirDadosAutorizacao=N\r\n"
              "DACTE=0\r\n"
              "[PROXY]\r\n"
              "PORTA=\r\n"
              "HOST=proxy.local\r\n"
              "USUARIO=jo\xe3o\r\n"
              "SENHA=nova senha\r\n"
              "[NFE]\r\n"
              "emailBackUP=copia@serraazul.com.br\r\n");
}

// Goes the full way round, from the start-up settings through camposIniciais to the file, as when
// the user opens the dialog and saves at once.
TEST_F(ConfiguracaoTest, SemAlteracoesSoODacteVoltaARetrato) {
    gravarArquivo(arquivo(), kVeroviRI);
    operations::gravarConfiguracao(arquivo().string(),
                                   operations::camposIniciais(configuracaoDoArquivo()));
    std::string esperado = kVeroviRI;
    // Old and new text are both 7 characters long, so the replacement shifts nothing and the rest
    // of kVeroviRI serves unchanged as the expected content.
    esperado.replace(esperado.find("DACTE=1"), 7, "DACTE=0");
    EXPECT_EQ(lerArquivo(arquivo()), esperado);
}

// No file is written beforehand, so the save has to create it. Sections are separated by one blank
// line with none after the last, and HOST now comes before PORTA, unlike in kVeroviRI, because
// there is no existing order to keep.
TEST_F(ConfiguracaoTest, ArquivoNovoRecebeAsChavesNaOrdemDoDialogo) {
    CamposConfiguracao campos = camposDoArquivo();
    campos.TipoDACTe = 1;
    operations::gravarConfiguracao(arquivo().string(), campos);
    EXPECT_EQ(lerArquivo(arquivo()),
              "[CERTIFICADO]\r\nSerieCertificado=0A1B2C\r\n\r\n"
              "[CTe]\r\nDACTE=1\r\nNumCopias=2\r\nExibirDadosAutorizacao=S\r\n\r\n"
              "[PROXY]\r\nHOST=proxy.local\r\nUSUARIO=jo\xe3o\r\nSENHA=segredo\r\nPORTA=3128\r\n");
}

// One bad value for one field. alterar spoils a set of fields that is otherwise good, so the
// refusal can only come from that change, and trecho then checks that the message points to the
// right field.
struct Recusa {
    const char* nome;
    std::function<void(CamposConfiguracao&)> alterar;
    const char* trecho;  // part of the message
};

// The length rows lie one step past their limits: 6 digits for the port, 3 for the copies, and
// 101, 51 and 31 characters for host, user and password. A line break in the host would otherwise
// put a second HOST line into the file. The bytes e2 82 bf are valid UTF-8 for a character
// Windows-1252 lacks, while ff alone is not UTF-8 at all; both must be refused before anything is
// encoded.
const Recusa kRecusas[] = {
    {"PortaComLetra", [](CamposConfiguracao& c) { c.ProxyPorta = "80a"; }, "Porta do proxy"},
    {"PortaComSeisDigitos", [](CamposConfiguracao& c) { c.ProxyPorta = "123456"; },
     "Porta do proxy"},
    {"CopiasComTresDigitos", [](CamposConfiguracao& c) { c.NumCopias = "123"; }, "Nº de cópias"},
    {"CopiasComLetra", [](CamposConfiguracao& c) { c.NumCopias = "x"; }, "Nº de cópias"},
    {"HostCom101", [](CamposConfiguracao& c) { c.ProxyHost = std::string(101, 'h'); },
     "no máximo 100"},
    {"UsuarioCom51", [](CamposConfiguracao& c) { c.ProxyUsuario = std::string(51, 'u'); },
     "no máximo 50"},
    {"SenhaCom31", [](CamposConfiguracao& c) { c.ProxySenha = std::string(31, 's'); },
     "no máximo 30"},
    {"SenhaComEspacoNoFim", [](CamposConfiguracao& c) { c.ProxySenha = "abc "; }, "Senha do proxy"},
    {"SenhaEntreAspas", [](CamposConfiguracao& c) { c.ProxySenha = "\"abc\""; }, "Senha do proxy"},
    {"QuebraDeLinhaNoHost", [](CamposConfiguracao& c) { c.ProxyHost = "a\r\nHOST=b"; },
     "Host do proxy"},
    {"ForaDoWindows1252", [](CamposConfiguracao& c) { c.ProxyUsuario = "\xe2\x82\xbf"; },
     "Usuário do proxy"},
    {"UTF8Invalido", [](CamposConfiguracao& c) { c.Certificado = "\xff"; }, "Certificado Digital"},
    {"DacteForaDasOpcoes", [](CamposConfiguracao& c) { c.TipoDACTe = 2; }, "DACTe"},
};

// ConfiguracaoTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RecusaConfiguracaoTest : public ConfiguracaoTest,
                               public ::testing::WithParamInterface<Recusa> {};

TEST_P(RecusaConfiguracaoTest, ValorRecusadoNaoMudaOArquivo) {
    gravarArquivo(arquivo(), kVeroviRI);
    CamposConfiguracao campos = camposDoArquivo();
    campos.Certificado = "FF00";  // a good value before the bad one must not be written either
    GetParam().alterar(campos);
    // A plain try block is used because the text of the exception is examined. FAIL leaves the
    // test at once if the value was accepted, and an exception of another type is not caught here,
    // so it fails the test as well.
    try {
        operations::gravarConfiguracao(arquivo().string(), campos);
        FAIL() << "aceitou";
    } catch (const std::invalid_argument& recusa) {
        const std::string mensagem = recusa.what();
        EXPECT_NE(mensagem.find(GetParam().trecho), std::string::npos) << mensagem;
        // The message has to name the file as well as the field.
        EXPECT_NE(mensagem.find(arquivo().string()), std::string::npos) << mensagem;
    }
    // Certificado was changed to FF00 above, so an unchanged file shows that the fields are
    // checked before the first one is written. In the row UTF8Invalido the bad value replaces FF00
    // itself.
    EXPECT_EQ(lerArquivo(arquivo()), kVeroviRI);
}

// The row's name becomes the suffix of the test name, so it must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Campos, RecusaConfiguracaoTest, ::testing::ValuesIn(kRecusas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// The accepting side of kRecusas. recusaDoCampo gives a result that tests false when the value is
// good, and it can be asked about one field without any file.
TEST(RecusaDoCampoConfiguracao, LimitesAceitos) {
    using operations::CampoConfiguracao;
    for (const char* porta : {"", "1", "443", "3128", "65535"}) {
        EXPECT_FALSE(operations::recusaDoCampo(CampoConfiguracao::ProxyPorta, porta)) << porta;
    }
    EXPECT_FALSE(operations::recusaDoCampo(CampoConfiguracao::ProxyHost, std::string(100, 'h')));
    // Characters, not bytes: 30 accented letters fit the password.
    std::string senha;
    // Each letter takes two bytes, so the password is 60 bytes long but 30 characters; a limit
    // counted in bytes would refuse it.
    for (int i = 0; i < 30; ++i) {
        senha += "\xc3\xa7";
    }
    EXPECT_FALSE(operations::recusaDoCampo(CampoConfiguracao::ProxySenha, senha));
    // A space inside the password is fine; kRecusas refuses one at the end.
    EXPECT_FALSE(operations::recusaDoCampo(CampoConfiguracao::ProxySenha, "a b"));
}

// The disk fills up after three of the eight keys were written.
TEST_F(ConfiguracaoTest, FalhaNoMeioDaGravacaoDevolveOArquivoComoEra) {
    gravarArquivo(arquivo(), kVeroviRI);
    CamposConfiguracao campos = camposDoArquivo();
    campos.Certificado = "FF";             // 4 bytes shorter
    campos.NumCopias = "12";               // 1 longer
    // The three changes add up to -4 + 1 + 4 = +1 byte. The finished file would therefore be one
    // byte larger than the original, which is exactly what the limit below allows.
    campos.ProxyHost = "proxy.local.spx";  // 4 longer: past the limit
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit limite = antes;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without privileges.
    limite.rlim_cur = kVeroviRI.size();
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can report.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    // EXPECT is used, not ASSERT, so that the test goes on to the lines that restore the limit and
    // the signal. Both apply to the whole process and would otherwise disturb later tests.
    EXPECT_THROW(operations::gravarConfiguracao(arquivo().string(), campos), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    // The restoring happened inside gravarConfiguracao while the limit was still in force. The old
    // content fits, being exactly as long as the limit.
    EXPECT_EQ(lerArquivo(arquivo()), kVeroviRI);
}

// --- operation 4 as a whole ---

// Answers the dialog from a list, one answer each time it opens; closed when none is left.
class JanelaRoteiro final : public operations::JanelaConfiguracao {
  public:
    std::vector<std::optional<CamposConfiguracao>> respostas;
    // Keeps what the dialog was given at each opening, so a test can check both how often it
    // opened and what it showed.
    std::vector<CamposConfiguracao> mostrados;
    std::optional<CamposConfiguracao> aguardar(const CamposConfiguracao& campos, std::string_view,
                                               const std::function<std::string()>&,
                                               const ui::RecusaDoCampo&) override {
        mostrados.push_back(campos);
        // The opening is recorded first, so its number is mostrados.size(). With two answers,
        // openings 1 and 2 return respostas[0] and respostas[1], and a third returns nullopt. This
        // also ends a loop that reopens the dialog after a refusal.
        if (mostrados.size() > respostas.size()) {
            return std::nullopt;
        }
        return respostas[mostrados.size() - 1];
    }
};

class OperacaoConfiguracaoTest : public ::testing::Test {
  protected:
    // raiz, relogio and tela must be declared before execucao: members are initialised in order of
    // declaration, and its initialiser uses all three.
    testing_support::PastaTemporaria raiz;
    testing_support::RelogioManual relogio{46000.0};
    ui::ScriptedUi tela;
    run::Execucao execucao{
        run::derivarContexto({"\\QV\\FIRMA01", "4", "101", "001"}, raiz.str(), "/opt/QV/CTE/"),
        run::Configuracao{}, tela.port(), run::LogTempo(relogio, "", nullptr),
        run::LogEventos(relogio)};
    fs::path arquivo() const { return raiz.caminho() / "QV/FIRMA01/VeroviRI.ini"; }

    void SetUp() override {
        fs::create_directories(arquivo().parent_path());
        gravarArquivo(arquivo(), kVeroviRI);
        // execucao was built with an empty Configuracao. The dialog's first values come from this
        // object, so it is filled to match the file on disk.
        execucao.configuracao = configuracaoDoArquivo();
    }

    // The operation ends by throwing ProgramEnd, whether the user saved or closed the dialog.
    // Catching it here lets the test go on to inspect the window, the messages and the file.
    void executar(JanelaRoteiro& janela) {
        EXPECT_THROW(operations::operacaoConfiguracao(execucao, janela, {}), platform::ProgramEnd);
    }
};

TEST_F(OperacaoConfiguracaoTest, GravarAvisaEEncerra) {
    JanelaRoteiro janela;
    janela.respostas.push_back(camposDoArquivo());
    executar(janela);
    ASSERT_EQ(janela.mostrados.size(), 1u);
    EXPECT_EQ(janela.mostrados[0].Certificado, "0A1B2C");
    // The text "S" of the settings reaches the dialog as true.
    EXPECT_TRUE(janela.mostrados[0].ExibirInformacoesAutorizacao);
    ASSERT_EQ(tela.mensagens.size(), 1u);
    EXPECT_EQ(tela.mensagens[0].titulo, "Configurações CT-e");
    EXPECT_EQ(tela.mensagens[0].texto, "Alterações realizadas com sucesso!");
    std::string esperado = kVeroviRI;
    esperado.replace(esperado.find("DACTE=1"), 7, "DACTE=0");
    EXPECT_EQ(lerArquivo(arquivo()), esperado);
}

TEST_F(OperacaoConfiguracaoTest, FecharNaoGravaNada) {
    JanelaRoteiro janela;  // closed at once
    executar(janela);
    EXPECT_TRUE(tela.mensagens.empty());
    EXPECT_EQ(lerArquivo(arquivo()), kVeroviRI);
}

TEST_F(OperacaoConfiguracaoTest, ValorRecusadoAvisaEReabreComOQueFoiDigitado) {
    CamposConfiguracao errado = camposDoArquivo();
    errado.ProxyHost = "outro";
    errado.NumCopias = "1a";
    // Copied from errado, so both answers carry the host "outro" and only the number of copies is
    // corrected.
    CamposConfiguracao certo = errado;
    certo.NumCopias = "3";
    JanelaRoteiro janela;
    janela.respostas = {errado, certo};
    executar(janela);
    ASSERT_EQ(janela.mostrados.size(), 2u);
    // The second opening must show what was typed. Starting again from the settings would show
    // "proxy.local".
    EXPECT_EQ(janela.mostrados[1].ProxyHost, "outro");
    ASSERT_EQ(tela.mensagens.size(), 2u);
    EXPECT_NE(tela.mensagens[0].texto.find("Nº de cópias"), std::string::npos);
    EXPECT_EQ(tela.mensagens[1].texto, "Alterações realizadas com sucesso!");
    const std::string gravado = lerArquivo(arquivo());
    // The search includes the line end, so a longer value beginning with 3 would not pass.
    EXPECT_NE(gravado.find("NumCopias=3\r\n"), std::string::npos) << gravado;
    EXPECT_NE(gravado.find("HOST=outro\r\n"), std::string::npos) << gravado;
}

}  // namespace
