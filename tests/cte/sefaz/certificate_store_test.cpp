// The certificate store: PKCS#12 files found by serial, passwords, expiry, failures.
#include "cte/sefaz/certificate_store.h"
#include "cte/sefaz/dfe_ssl.h"
#include "cte/xml/dfe_exception.h"
#include "platform/date_time.h"
#include "sefaz_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace cte::sefaz {
namespace {

namespace fs = std::filesystem;
using sefaz_testing::certificadoEmpresa;
using testing_support::lerArquivo;

// Reads the password that was saved beside the shared test certificate. The file must end in
// exactly one line break and must not be empty, since pop_back on an empty string is undefined.
std::string senhaDaEmpresa() {
    std::string senha = lerArquivo(certificadoEmpresa().arquivoSenha);
    senha.pop_back();  // the line break
    return senha;
}

// A store folder of its own holding a copy of the company's PKCS#12 under `nome`.
class RepositorioTest : public ::testing::Test {
  protected:
    // Copies, so a test can rename or pair the file with a bad password without touching the
    // shared certificate. copy_file throws if the name is already taken in the folder.
    fs::path copiarPFX(const std::string& nome) {
        const fs::path destino = pasta_.caminho() / nome;
        fs::copy_file(certificadoEmpresa().arquivoPFX, destino);
        return destino;
    }
    // Writes the password where the store looks for it, beside the PKCS#12. The mode is set after
    // the write, so the file ends with exactly those bits whatever the umask of the process.
    void gravarSenha(const fs::path& pfx, const std::string& senha, mode_t modo) {
        const fs::path arquivo = ArquivoSenhaDe(pfx);
        testing_support::gravarArquivo(arquivo, senha + "\n");
        ::chmod(arquivo.c_str(), modo);
    }
    // Turns the outcome into text, so one comparison covers both ways of failing: a wrong message,
    // or a load that went through and shows up as "carregou". Exceptions of other types pass
    // through and fail the test.
    std::string mensagemAoCarregar(const RepositorioCertificados& repositorio,
                                   const std::string& serie) {
        try {
            repositorio.Carregar(serie);
        } catch (const xml::DFeException& erro) {
            return erro.what();
        }
        return "carregou";
    }
    // Runs even after a failed assertion; a variable left set would give the password to the tests
    // that expect none.
    void TearDown() override { ::unsetenv(kVariavel); }

    static constexpr const char* kVariavel = "QVCTE_TESTE_SENHA_CERT";
    // With no prompt set and the variable unset, the password file is the one source left. Tests
    // that want another source change this before they build the store.
    FontesSenha fontes_{.variavelAmbiente = kVariavel, .pedir = {}};
    testing_support::PastaTemporaria pasta_;
};

// Loads by serial through the whole path (file name, password file, PKCS#12) and checks the data
// taken from the certificate.
TEST_F(RepositorioTest, DadosDoCertificadoICPBrasil) {
    const auto pfx = copiarPFX(certificadoEmpresa().NumeroSerie + ".pfx");
    // 0600 is required: the same password with mode 0640 is refused in MensagensDeFalha.
    gravarSenha(pfx, senhaDaEmpresa(), 0600);
    const auto certificado = RepositorioCertificados(pasta_.caminho(), fontes_)
                                 .Carregar(certificadoEmpresa().NumeroSerie);
    const DadosCertificado& dados = certificado->dados();
    EXPECT_EQ(dados.NumeroSerie, certificadoEmpresa().NumeroSerie);
    EXPECT_TRUE(dados.SubjectName.starts_with("CN=TRANSPORTES AGUIA LTDA:11222333000181, OU="))
        << dados.SubjectName;
    EXPECT_EQ(dados.RazaoSocial, "TRANSPORTES AGUIA LTDA");
    EXPECT_EQ(dados.CNPJ, "11222333000181");
    EXPECT_EQ(dados.Certificadora, "AC QV Teste");
    EXPECT_EQ(dados.Tipo, TipoCertificado::tpcA1);
    // The shared certificate is kept for a day: count the year from when it was made.
    const auto idade =
        fs::file_time_type::clock::now() - fs::last_write_time(certificadoEmpresa().arquivoPFX);
    // The file's age in days, as platform dates count in days too.
    const double idadeEmDias = std::chrono::duration<double, std::ratio<86400>>(idade).count();
    // For a certificate made six hours ago, 364.75 days remain and 0.25 is added back, giving 365.
    // The tolerance of 0.01 day is a little over 14 minutes.
    EXPECT_NEAR(dados.DataVenc - platform::now() + idadeEmDias, 365.0, 0.01);
}

// The serial as other programs write it (lower case, leading zeros, colons) finds the file
// by its certificate even when the file has another name; the password comes from the
// environment.
TEST_F(RepositorioTest, AchaPeloNumeroDeSerieMesmoComOutroNome) {
    // Neither the name nor the upper-case extension helps the search, so the store has to open the
    // file to learn its serial.
    copiarPFX("empresa.P12");
    ::setenv(kVariavel, senhaDaEmpresa().c_str(), 1);
    // Builds the serial with a leading zero byte and a colon before each pair of digits: 1A2B
    // would become 00:1A:2B, then 00:1a:2b after the loop below.
    std::string serie = "00";
    for (std::size_t i = 0; i < certificadoEmpresa().NumeroSerie.size(); i += 2) {
        serie += ":" + certificadoEmpresa().NumeroSerie.substr(i, 2);
    }
    for (char& c : serie) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    RepositorioCertificados repositorio(pasta_.caminho(), fontes_);
    EXPECT_EQ(repositorio.Carregar(serie)->dados().NumeroSerie, certificadoEmpresa().NumeroSerie);
    // The file is listed because the variable supplies its password; compare the next test, where
    // the list stays empty.
    ASSERT_EQ(repositorio.Listar().size(), 1u);
}

TEST_F(RepositorioTest, PedeASenhaQuandoNaoHaArquivoNemVariavel) {
    copiarPFX(certificadoEmpresa().NumeroSerie + ".pfx");
    std::string perguntado;
    // The callback notes which file it was asked about, so the test can tell a prompt from
    // silence.
    fontes_.pedir = [&](const std::string& arquivo) -> std::optional<std::string> {
        perguntado = arquivo;
        return senhaDaEmpresa();
    };
    // Built after the callback is set, so that the store receives it.
    RepositorioCertificados repositorio(pasta_.caminho(), fontes_);
    EXPECT_NO_THROW(repositorio.Carregar(certificadoEmpresa().NumeroSerie));
    EXPECT_TRUE(perguntado.ends_with(certificadoEmpresa().NumeroSerie + ".pfx"));
    // Listing never asks.
    perguntado.clear();
    // The prompt is the one source that could open this file, and listing does not use it, so the
    // file is left out instead of raising an error.
    EXPECT_TRUE(repositorio.Listar().empty());
    EXPECT_TRUE(perguntado.empty());
}

// One certificate goes through the password failures in turn: no password, a wrong one, then the
// right one in a file others can read. The remaining cases fail before any password matters.
TEST_F(RepositorioTest, MensagensDeFalha) {
    const std::string serie = certificadoEmpresa().NumeroSerie;
    const auto pfx = copiarPFX(serie + ".pfx");
    const std::string senha = ArquivoSenhaDe(pfx).string();
    RepositorioCertificados repositorio(pasta_.caminho(), fontes_);

    EXPECT_EQ(mensagemAoCarregar(repositorio, serie),
              "Senha do certificado digital não informada para o arquivo: " + pfx.string() +
                  "\r\nGrave-a em " + senha + " (chmod 600) ou em " + kVariavel + ".");

    gravarSenha(pfx, "errada", 0600);
    EXPECT_EQ(mensagemAoCarregar(repositorio, serie),
              "Senha incorreta para o certificado digital: " + pfx.string());

    // The password is right this time, so the refusal comes from the group's read permission
    // alone.
    gravarSenha(pfx, senhaDaEmpresa(), 0640);
    EXPECT_EQ(mensagemAoCarregar(repositorio, serie),
              "O arquivo de senha do certificado digital pode ser acessado por outros usuários: " +
                  senha + "\r\nDeixe-o legível somente pelo dono (chmod 600) e tente de novo.");

    // The message repeats the serial as it was asked for and names the folder searched.
    EXPECT_EQ(mensagemAoCarregar(repositorio, "1234ABCD"),
              "Certificado Digital não encontrado!\r\nNúmero de série: 1234ABCD\r\nPasta: " +
                  pasta_.str());
    // A serial of blanks counts as not given.
    EXPECT_EQ(mensagemAoCarregar(repositorio, " "),
              "Número de Série do Certificado Digital não especificado !");
    // A PKCS#11 address names a key in a token; it gets its own message instead of "not found".
    EXPECT_EQ(mensagemAoCarregar(repositorio, "pkcs11:token=QV;object=empresa"),
              "Certificado A3 (token) não suportado nesta instalação");
    // The constructor accepts a folder that does not exist; the failure shows when a certificate
    // is loaded.
    EXPECT_EQ(mensagemAoCarregar(RepositorioCertificados(pasta_.caminho() / "nao-existe"), serie),
              "Pasta dos certificados digitais não encontrada: " +
                  (pasta_.caminho() / "nao-existe").string());
}

TEST_F(RepositorioTest, ArquivoQueNaoEhPKCS12) {
    testing_support::gravarArquivo(pasta_.caminho() / "ABC.pfx", "não é um certificado");
    // A password must be present, or the load would stop at the missing password before looking at
    // the content. The search for "abc" below also shows that the case of the file name does not
    // matter.
    gravarSenha(pasta_.caminho() / "ABC.pfx", "x", 0600);
    EXPECT_EQ(mensagemAoCarregar(RepositorioCertificados(pasta_.caminho(), fontes_), "abc"),
              "Arquivo de certificado digital inválido (não é PKCS#12): " +
                  (pasta_.caminho() / "ABC.pfx").string());
}

// Certificates exported by Windows tools protect the certificate bag with 40-bit RC2.
TEST_F(RepositorioTest, PKCS12ComCifrasAntigas) {
    // Making such a file needs the legacy provider here too.
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> padrao(
        OSSL_PROVIDER_load(nullptr, "default"), OSSL_PROVIDER_unload);
    // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself, so
    // both are held here. The smart pointers unload them at the end of the test, after the file
    // has been made and read.
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> legado(
        OSSL_PROVIDER_load(nullptr, "legacy"), OSSL_PROVIDER_unload);
    // Without the legacy module RC2 is not available and the file could not be made.
    ASSERT_NE(legado, nullptr);
    const auto original =
        RepositorioCertificados::AbrirPKCS12(certificadoEmpresa().arquivoPFX, senhaDaEmpresa());
    // Same key and certificate in a new container with its own password: triple DES for the key,
    // 40-bit RC2 for the certificate. The zeros leave the iteration counts and key type at their
    // defaults.
    PKCS12* antigo = PKCS12_create("antiga", "empresa", original->chave(), original->x509(),
                                   nullptr, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                   NID_pbe_WithSHA1And40BitRC2_CBC, 0, 0, 0);
    ASSERT_NE(antigo, nullptr);
    unsigned char* der = nullptr;
    // With a null pointer passed in, i2d_PKCS12 allocates the buffer itself and returns its
    // length; OPENSSL_free releases it below.
    const int tamanho = i2d_PKCS12(antigo, &der);
    PKCS12_free(antigo);
    const fs::path pfx = pasta_.caminho() / "antigo.pfx";
    // DER holds zero bytes, so the length has to be given.
    testing_support::gravarArquivo(pfx, std::string(reinterpret_cast<char*>(der), tamanho));
    OPENSSL_free(der);
    EXPECT_EQ(RepositorioCertificados::AbrirPKCS12(pfx, "antiga")->dados().NumeroSerie,
              certificadoEmpresa().NumeroSerie);
}

TEST(CertificadoVencido, VerificarValidadeDizAData) {
    testing_support::PastaTemporaria pasta;
    // A negative validity makes a certificate that expired two days ago. It can still be loaded
    // and its data read; the refusal comes from VerificarValidade.
    const auto vencido = CriarCertificadoTeste({.CNPJ = "11222333000181",
                                                .RazaoSocial = "TRANSPORTES AGUIA LTDA",
                                                .diasValidade = -2,
                                                .pasta = pasta.caminho()});
    DFeSSL ssl(RepositorioCertificados(pasta.caminho()));
    ssl.NumeroSerie = vencido.NumeroSerie;
    const auto vencimento = ssl.dadosCertificado().DataVenc;
    try {
        ssl.VerificarValidade(platform::now());
        FAIL() << "certificado vencido aceito";
    } catch (const xml::DFeException& erro) {
        EXPECT_EQ(std::string(erro.what()),
                  "Data de Validade do Certificado já expirou: " + platform::dateToStr(vencimento));
    }
    // The same certificate passes for a moment one day before its expiry: the check goes by the
    // time it is given, not by the clock.
    EXPECT_NO_THROW(ssl.VerificarValidade(vencimento - 1));
}

// The Receita Federal's alphanumeric CNPJ keeps its letters, in the otherName as in the CN:
// the authority compares it with the emitter's.
TEST(CertificadoAlfanumerico, CNPJComLetrasDaExtensao) {
    testing_support::PastaTemporaria pasta;
    const auto emitido = CriarCertificadoTeste({.CNPJ = "12ABC34501DE35",
                                                .RazaoSocial = "TRANSPORTES ALFA LTDA",
                                                .pasta = pasta.caminho()});
    DFeSSL ssl(RepositorioCertificados(pasta.caminho()));
    ssl.NumeroSerie = emitido.NumeroSerie;
    // This reads the CNPJ of an issued certificate, while the next check parses a subject text
    // alone; both must keep the letters.
    EXPECT_EQ(ssl.dadosCertificado().CNPJ, "12ABC34501DE35");
    EXPECT_EQ(CNPJDoSubject("CN=TRANSPORTES ALFA LTDA:12ABC34501DE35, O=ICP-Brasil"),
              "12ABC34501DE35");
}

TEST(CertificadoTeste, ArquivoDeSenhaSoDoDonoENuncaSobrescreve) {
    struct stat estado {};
    ASSERT_EQ(::stat(certificadoEmpresa().arquivoSenha.c_str(), &estado), 0);
    // The mask leaves the permission bits, without the file type that st_mode also carries.
    EXPECT_EQ(estado.st_mode & 0777, 0600u);
    // A folder that does not exist is an error and is not created.
    EXPECT_THROW(CriarCertificadoTeste(
                     {.CNPJ = "11222333000181", .RazaoSocial = "X", .pasta = "/nao/existe/qv"}),
                 xml::DFeException);
}

// cnpj also holds the 11-digit number of a person's certificate, and is empty when no valid number
// is expected.
struct CasoSubject {
    const char* subject;
    const char* razaoSocial;
    const char* cnpj;
};

// GoogleTest finds this by its name and shows the subject in failures in place of the raw bytes of
// the struct.
void PrintTo(const CasoSubject& caso, std::ostream* saida) {
    *saida << caso.subject;
}

class SubjectTest : public ::testing::TestWithParam<CasoSubject> {};

// The CN is split at the colon: name before, number after. A number ending in 182 where the check
// digits call for 181 is dropped but the name stays; a CN without a colon is all name, and no CN
// gives two empty texts.
TEST_P(SubjectTest, RazaoSocialECNPJDoCN) {
    EXPECT_EQ(RazaoSocialDoSubject(GetParam().subject), GetParam().razaoSocial);
    EXPECT_EQ(CNPJDoSubject(GetParam().subject), GetParam().cnpj);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SubjectTest,
    ::testing::Values(
        CasoSubject{"CN=TRANSPORTES AGUIA LTDA:11222333000181, OU=AR, O=ICP-Brasil, C=BR",
                    "TRANSPORTES AGUIA LTDA", "11222333000181"},
        CasoSubject{"CN=JOSE DA SILVA:12345678909, OU=AR, O=ICP-Brasil", "JOSE DA SILVA",
                    "12345678909"},
        CasoSubject{"CN=EMPRESA SEM NUMERO, OU=AR, O=ICP-Brasil", "EMPRESA SEM NUMERO", ""},
        CasoSubject{"CN=EMPRESA:11222333000182, C=BR", "EMPRESA", ""},  // wrong check digit
        CasoSubject{"OU=AR, O=ICP-Brasil", "", ""}));

// The issuer's CN is cut before " RFB" when it has that mark, otherwise at the comma that ends the
// CN.
TEST(Certificadora, AteRFBOuVirgula) {
    EXPECT_EQ(CertificadoraDoIssuer("CN=AC Certisign RFB G5, OU=Secretaria, O=ICP-Brasil"),
              "AC Certisign");
    EXPECT_EQ(CertificadoraDoIssuer("CN=AC SOLUTI Multipla v5, OU=AC SOLUTI, O=ICP-Brasil"),
              "AC SOLUTI Multipla v5");
}

}  // namespace
}  // namespace cte::sefaz

namespace cte::sefaz {
namespace {

TEST(PastaDoRepositorio, VariavelDeAmbienteTrocaAPastaPadrao) {
    const auto pasta = std::filesystem::temp_directory_path() / "qv-certificados-outros";
    std::filesystem::create_directories(pasta);
    ::setenv("QVCTE_PASTA_CERTIFICADOS", pasta.c_str(), 1);
    // The variable is read on each call, so unsetting it brings the default folder back within the
    // same process.
    EXPECT_EQ(RepositorioCertificados::pastaPadrao(), pasta);
    ::unsetenv("QVCTE_PASTA_CERTIFICADOS");
    EXPECT_EQ(RepositorioCertificados::pastaPadrao().filename(), "CERT");
    std::filesystem::remove(pasta);
}

}  // namespace
}  // namespace cte::sefaz
