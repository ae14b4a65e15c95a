// The demo company's rows hold together: valid taxpayer numbers and keys, real municipality
// codes, every code pointing at an existing row, every value fitting its column.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "cte/xml/access_key.h"
#include "cte/xml/document_validators.h"
#include "cte/xml/state_codes.h"
#include "cte-tool/empresa_demo/empresa_demo.h"
#include "platform/code_page.h"

namespace {

using demo::EmpresaDemo;
using demo::Linha;

// Scaled enough to hold generated bills and parties besides the fixed ones.
constexpr std::size_t kLinhas = 1000;

std::string textoDe(const db::Value& valor) {
    const auto* texto = std::get_if<std::string>(&valor);
    return texto == nullptr ? std::string() : *texto;
}

// Every row of a table as column name -> text value.
std::vector<std::map<std::string, db::Value>> linhas(const EmpresaDemo& empresa,
                                                     std::string_view nome) {
    const db::TabelaHost& tabela = db::tabelaHost(nome);
    std::vector<std::map<std::string, db::Value>> resultado;
    empresa.percorre(tabela, [&](const Linha& linha) {
        std::map<std::string, db::Value> porNome;
        for (std::size_t i = 0; i < tabela.campos.size(); ++i) {
            porNome[std::string(tabela.campos[i].nome)] = linha[i];
        }
        resultado.push_back(std::move(porNome));
    });
    return resultado;
}

using Linhas = std::vector<std::map<std::string, db::Value>>;

class DemoDataTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        empresa_ = new EmpresaDemo(kLinhas);
        tabelas_ = new std::map<std::string, Linhas, std::less<>>();
    }
    static void TearDownTestSuite() {
        delete empresa_;
        delete tabelas_;
    }
    static const EmpresaDemo& empresa() { return *empresa_; }
    // The rows of a table of the suite's company, read once.
    static const Linhas& tabela(std::string_view nome) {
        auto lida = tabelas_->find(nome);
        if (lida == tabelas_->end()) {
            lida = tabelas_->emplace(std::string(nome), linhas(*empresa_, nome)).first;
        }
        return lida->second;
    }

  private:
    static EmpresaDemo* empresa_;
    static std::map<std::string, Linhas, std::less<>>* tabelas_;
};
EmpresaDemo* DemoDataTest::empresa_ = nullptr;
std::map<std::string, Linhas, std::less<>>* DemoDataTest::tabelas_ = nullptr;

bool estrangeiro(const std::map<std::string, db::Value>& cliente) {
    return textoDe(cliente.at("CEP_CLI")).rfind("99999", 0) == 0;
}

TEST_F(DemoDataTest, ScalesBillsAndPartiesAsAsked) {
    EXPECT_EQ(empresa().quantidade(db::tabelaHost("SICRTC")), kLinhas);
    EXPECT_EQ(empresa().quantidade(db::tabelaHost("CLIENTES")), kLinhas / 10);
    EXPECT_EQ(tabela("SICRTC").size(), kLinhas);
    std::set<std::string> chaves;
    for (const auto& conhecimento : tabela("SICRTC")) {
        const std::string chave =
            textoDe(conhecimento.at("CODIGO_CRT")) + "/" + textoDe(conhecimento.at("SERIE_CRT"));
        EXPECT_TRUE(chaves.insert(chave).second) << "número repetido: " << chave;
        EXPECT_EQ(textoDe(conhecimento.at("CODIGO_CRT")).size(), 6u) << chave;
        EXPECT_EQ(textoDe(conhecimento.at("SERIE_CRT")).size(), 3u) << chave;
    }
}

TEST_F(DemoDataTest, SameRowsOnEveryRun) {
    const EmpresaDemo outra(kLinhas);
    EXPECT_EQ(linhas(outra, "SICRTC"), tabela("SICRTC"));
    EXPECT_EQ(linhas(outra, "CLIENTES"), tabela("CLIENTES"));
}

TEST_F(DemoDataTest, EveryTaxpayerNumberHasValidCheckDigits) {
    std::size_t verificados = 0;
    std::set<std::string> numeros{textoDe(tabela("DADOSSIS")[0].at("CGC"))};
    for (const auto& cliente : tabela("CLIENTES")) {
        if (estrangeiro(cliente)) {
            continue;
        }
        const std::string cnpj = textoDe(cliente.at("CGC_CLI"));
        const std::string cpf = textoDe(cliente.at("CPF_CLI"));
        SCOPED_TRACE(textoDe(cliente.at("CODIGO_CLI")));
        EXPECT_TRUE(cnpj.empty() ? cte::xml::ValidarCPF(cpf) : cte::xml::ValidarCNPJ(cnpj));
        EXPECT_TRUE(numeros.insert(cnpj + cpf).second) << "repetido: " << cnpj + cpf;
        ++verificados;
    }
    EXPECT_GT(verificados, kLinhas / 20);
    EXPECT_TRUE(cte::xml::ValidarCNPJ(textoDe(tabela("DADOSSIS")[0].at("CGC"))));
    for (const auto& veiculo : tabela("SIESTTRA")) {
        const std::string dono = textoDe(veiculo.at("CGC_TRA"));
        EXPECT_TRUE(dono.size() == 14 ? cte::xml::ValidarCNPJ(dono) : cte::xml::ValidarCPF(dono))
            << dono;
    }
    for (const auto& conhecimento : tabela("SICRTC")) {
        EXPECT_TRUE(cte::xml::ValidarCPF(textoDe(conhecimento.at("CPF_MOT"))));
        EXPECT_TRUE(cte::xml::ValidarCNPJ(textoDe(conhecimento.at("CNPJ_TRA"))));
    }
}

TEST_F(DemoDataTest, EveryPartyCodeOfABillExistsInClientes) {
    std::set<std::string> codigos;
    for (const auto& cliente : tabela("CLIENTES")) {
        codigos.insert(textoDe(cliente.at("CODIGO_CLI")));
    }
    const char* const colunas[] = {"REMETENTE",  "DESTINATA",  "REDESPA",  "TOMA_OUT",
                                   "CODCLI_COL", "CODCLI_ENT", "CONSIGNA", "EMIDOCANT"};
    for (const auto& conhecimento : tabela("SICRTC")) {
        for (const char* coluna : colunas) {
            const std::string codigo = textoDe(conhecimento.at(coluna));
            if (!codigo.empty()) {
                EXPECT_EQ(codigos.count(codigo), 1u)
                    << textoDe(conhecimento.at("CODIGO_CRT")) << " " << coluna << " " << codigo;
            }
        }
    }
}

TEST_F(DemoDataTest, EveryPostalCodeUsedIsInSicep) {
    std::set<std::string> prefixos;
    for (const auto& cep : tabela("SICEP")) {
        prefixos.insert(textoDe(cep.at("COCEP")));
    }
    std::vector<std::string> usados{textoDe(tabela("DADOSSIS")[0].at("CEP"))};
    for (const auto& cliente : tabela("CLIENTES")) {
        if (!estrangeiro(cliente)) {
            usados.push_back(textoDe(cliente.at("CEP_CLI")));
        }
    }
    for (const auto& conhecimento : tabela("SICRTC")) {
        for (const char* coluna : {"CEP_ORIG", "CEP_DEST"}) {
            if (!textoDe(conhecimento.at(coluna)).empty()) {
                usados.push_back(textoDe(conhecimento.at(coluna)));
            }
        }
    }
    for (const std::string& cep : usados) {
        EXPECT_EQ(prefixos.count(cep.substr(0, 5)), 1u) << cep;
    }
}

// IBGE codes: the first two digits are the state's code and the seventh is the check digit
// (weights 1,2,1,2,1,2, digits of each product summed, modulus 10).
TEST_F(DemoDataTest, MunicipalityCodesAreWellFormedIbgeCodes) {
    for (const auto& cep : tabela("SICEP")) {
        const std::string codigo = textoDe(cep.at("COMUNICIPI"));
        SCOPED_TRACE(textoDe(cep.at("NOMUNICIPI")));
        ASSERT_EQ(codigo.size(), 7u);
        EXPECT_EQ(std::stoi(codigo.substr(0, 2)),
                  cte::xml::UFparaCodigo(textoDe(cep.at("ESTADO"))));
        int soma = 0;
        for (int i = 0; i < 6; ++i) {
            const int produto = (codigo[i] - '0') * (i % 2 == 0 ? 1 : 2);
            soma += produto / 10 + produto % 10;
        }
        EXPECT_EQ(codigo[6] - '0', (10 - soma % 10) % 10);
    }
}

TEST_F(DemoDataTest, AccessKeysAreValidAndOfTheirModel) {
    struct Coluna {
        const char* tabela;
        const char* nome;
        const char* modelo;
    };
    const Coluna colunas[] = {{"SICRTC", "CHAVE_NFE", "55"},  {"SICTENF", "CHAVE_NF", "55"},
                              {"SICRTC", "CH_CTE", "57"},     {"SICRTC", "CTE_REF", "57"},
                              {"SICRTC", "CTE_REDESP", "57"}, {"SICTEREG", "CHAVE", "57"},
                              {"CTEENV", "CHAVE_CTE", "57"}};
    for (const Coluna& coluna : colunas) {
        std::size_t chaves = 0;
        for (const auto& linha : tabela(coluna.tabela)) {
            const std::string chave = textoDe(linha.at(coluna.nome));
            // Bill 000113 carries a cut NF-e key on purpose: the builders must refuse it.
            const bool chaveCortada = std::string_view(coluna.nome) == "CHAVE_NFE" &&
                                      textoDe(linha.at("CODIGO_CRT")) == "000113";
            if (!chave.empty() && !chaveCortada) {
                EXPECT_TRUE(cte::xml::ConferirChaveAcesso(chave)) << coluna.nome << " " << chave;
                EXPECT_EQ(cte::xml::ChaveExtrairModelo(chave), coluna.modelo) << chave;
                ++chaves;
            }
        }
        EXPECT_GT(chaves, 0u) << coluna.tabela << "." << coluna.nome;
    }
}

TEST_F(DemoDataTest, RegistrationMatchesTheAuthorisedBill) {
    const auto registro = tabela("SICTEREG").at(0);
    const std::string chave = textoDe(registro.at("CHAVE"));
    // DBF convention: characters 36 to 44 of the key.
    EXPECT_EQ(textoDe(registro.at("CHAVE_CTE")), chave.substr(35));
    for (const auto& conhecimento : tabela("SICRTC")) {
        if ("000" + textoDe(conhecimento.at("CODIGO_CRT")) == textoDe(registro.at("CODIGO_CTE")) &&
            textoDe(conhecimento.at("SERIE_CRT")) == textoDe(registro.at("SERIE_CTE"))) {
            EXPECT_EQ(textoDe(conhecimento.at("SITUAC_CTE")), "A");
            EXPECT_EQ(textoDe(conhecimento.at("CH_CTE")), chave);
            // Emission type digit then numeric code, characters 35 to 43 of the key.
            EXPECT_EQ(textoDe(conhecimento.at("CHAVE_CTE")), chave.substr(34, 9));
            return;
        }
    }
    ADD_FAILURE() << "nenhum SICRTC para " << textoDe(registro.at("CODIGO_CTE"));
}

TEST_F(DemoDataTest, CountryCodesAreBacenCodes) {
    std::set<std::string> paises;
    std::ifstream arquivo(std::string(QV_SOURCE_DIR) + "/resources/paises_bacen.csv");
    for (std::string linha; std::getline(arquivo, linha);) {
        paises.insert(linha.substr(0, linha.find(';')));
    }
    ASSERT_GT(paises.size(), 100u);
    bool exterior = false;
    for (const auto& cliente : tabela("CLIENTES")) {
        EXPECT_EQ(paises.count(textoDe(cliente.at("PAIS_CLI"))), 1u)
            << textoDe(cliente.at("PAIS_CLI"));
        exterior = exterior || textoDe(cliente.at("PAIS_CLI")) != "1058";
    }
    EXPECT_TRUE(exterior);
}

// encodeText cuts what is too long without a word: a demo value must never rely on that.
TEST_F(DemoDataTest, EveryTextFitsItsColumn) {
    for (const db::TabelaHost& host : db::tabelasHost()) {
        empresa().percorre(host, [&](const Linha& linha) {
            for (std::size_t i = 0; i < host.campos.size(); ++i) {
                const std::string texto = textoDe(linha[i]);
                const std::size_t caracteres =
                    platform::fromUtf8(texto, platform::CodePage::Windows1252).size();
                EXPECT_LE(caracteres, static_cast<std::size_t>(host.campos[i].largura))
                    << host.nome << "." << host.campos[i].nome << " = " << texto;
            }
        });
    }
}

}  // namespace
