// The 44-character access key: built from its parts, checked, and its pieces extracted.
#include "cte/xml/access_key.h"

#include <gtest/gtest.h>

#include <string>

#include "cte/xml/dfe_exception.h"

namespace {

using namespace cte::xml;

// Only the year and month enter the key, as two digits each: December 2026 gives "2612". The day
// and hour are arbitrary.
platform::TDateTime emissao(int ano, int mes) {
    return platform::encodeDateTime({.year = ano, .month = mes, .day = 14, .hour = 10});
}

// Has to stay above casosChave: statics of one file are initialised in order, and the table copies
// this string.
const std::string cnpjEmitente = "11222333000181";

struct CasoChave {
    const char* descricao;
    // In order: state, issue date, emitter, model, series, number, emission type and numeric code.
    // The first case gives 35, 2612, 11222333000181, 57, 001, 000000123, 1 and 12345678, followed
    // by the check digit 8. Short values are padded with zeros on the left, a CPF to 14 places.
    // Values that are too long keep their leading digits: series 12345 becomes 123.
    DadosChaveAcesso dados;
    const char* chave;
};

// Expected keys worked out apart from this code, from the layout and the modulus 11 rule.
const CasoChave casosChave[] = {
    {"CNPJ com pontuação, resto 3",
     {35, emissao(2026, 12), "11.222.333/0001-81", 57, 1, 123, 1, 12345678},
     "35261211222333000181570010000001231123456788"},
    {"resto 0 dá dígito 0",
     {35, emissao(2026, 12), cnpjEmitente, 57, 1, 15, 1, 12345678},
     "35261211222333000181570010000000151123456780"},
    {"resto 1 dá dígito 0",
     {35, emissao(2026, 12), cnpjEmitente, 57, 1, 3, 1, 12345678},
     "35261211222333000181570010000000031123456780"},
    {"resto 2 dá dígito 9",
     {35, emissao(2026, 12), cnpjEmitente, 57, 1, 7, 1, 12345678},
     "35261211222333000181570010000000071123456789"},
    {"modelo 67",
     {35, emissao(2026, 12), cnpjEmitente, 67, 1, 123, 1, 12345678},
     "35261211222333000181670010000001231123456780"},
    {"emitente CPF na série 920",
     {35, emissao(2026, 12), "111.444.777-35", 57, 920, 55, 1, 87654321},
     "35261200011144477735579200000000551876543210"},
    {"série, número e código longos são cortados à esquerda",
     {43, emissao(2026, 1), cnpjEmitente, 57, 12345, 1234567890, 1, 123456789},
     "43260111222333000181571231234567891123456781"},
    {"código -2 fica zerado",
     {35, emissao(2026, 12), cnpjEmitente, 57, 1, 123, 1, -2},
     "35261211222333000181570010000001231000000000"},
    {"FS-DA no Distrito Federal",
     {53, emissao(2025, 7), cnpjEmitente, 57, 0, 1, 5, 1},
     "53250711222333000181570000000000015000000013"},
    // Letters count their code less 48 in the key's digit: "A" is 17.
    {"CNPJ alfanumérico com pontuação",
     {35, emissao(2026, 12), "12.ABC.345/01DE-35", 57, 1, 123, 1, 12345678},
     "35261212ABC34501DE35570010000001231123456789"},
    {"CNPJ alfanumérico em minúsculas, CT-e OS em EPEC",
     {35, emissao(2026, 12), "12abc34501de35", 67, 1, 1, 4, 87654321},
     "35261212ABC34501DE35670010000000014876543217"},
};

TEST(MontarChaveAcesso, TabelaDeChaves) {
    for (const auto& caso : casosChave) {
        const std::string chave = MontarChaveAcesso(caso.dados);
        EXPECT_EQ(chave, caso.chave) << caso.descricao;
        // Checks the builder against the verifier too, so that both follow the same rules,
        // including for a zeroed code, a CPF emitter and a CNPJ with letters.
        EXPECT_TRUE(ConferirChaveAcesso(chave)) << caso.descricao;
    }
}

// A code of 0 or -1 asks for a random one, so the whole key can't be compared. The test checks the
// fixed part, the range of the code and the validity of the result instead.
TEST(MontarChaveAcesso, CodigoZeroOuMenosUmEhSorteadoEVoltaPelaChave) {
    for (int cCT : {0, -1}) {
        // Repeated because the code is random: a single draw could miss a zero code or a wrong
        // digit. The ASSERTs stop at the first bad key instead of reporting hundreds.
        for (int i = 0; i < 200; ++i) {
            const std::string chave =
                MontarChaveAcesso({35, emissao(2026, 12), cnpjEmitente, 57, 1, 9, 1, cCT});
            ASSERT_EQ(chave.size(), 44u);
            // The first 35 characters don't depend on the random code: 2 for the state, 4 for the
            // date, 14 for the emitter, 2 for the model, 3 for the series, 9 for the number and 1
            // for the emission type.
            ASSERT_EQ(chave.substr(0, 35), "35261211222333000181570010000000091");
            ASSERT_NE(chave.substr(35, 8), "00000000") << chave;
            ASSERT_GT(ChaveExtrairCodigo(chave), 0) << chave;
            ASSERT_TRUE(ConferirChaveAcesso(chave)) << chave;
        }
    }
}

TEST(MontarChaveAcesso, RecusaValoresQueNaoCabemNaChave) {
    struct Caso {
        DadosChaveAcesso dados;
        const char* mensagem;
    };
    // Each case has one unacceptable value, so the message can be traced to it. For the code the
    // limit is -3, as 0 and -1 ask for a random code and -2 for zeros.
    const Caso casos[] = {
        {{35, emissao(2026, 12), cnpjEmitente, 57, 1, 1, 1, -3},
         "Código Numérico inválido, Chave não Gerada"},
        {{35, emissao(2026, 12), cnpjEmitente, 57, -1, 1, 1, 1},
         "Série inválida (-1), Chave não Gerada"},
        {{35, emissao(2026, 12), cnpjEmitente, 57, 1, -5, 1, 1},
         "Número do CT-e inválido (-5), Chave não Gerada"},
        {{-35, emissao(2026, 12), cnpjEmitente, 57, 1, 1, 1, 1},
         "Código da UF inválido (-35), Chave não Gerada"},
    };
    for (const auto& caso : casos) {
        try {
            const std::string chave = MontarChaveAcesso(caso.dados);
            // Records the key that was wrongly built and goes on with the remaining cases.
            ADD_FAILURE() << "gerou " << chave;
        } catch (const DFeException& erro) {
            EXPECT_STREQ(erro.what(), caso.mensagem);
        }
    }
}

struct CasoConferencia {
    const char* texto;
    const char* problema;  // nullptr: valid
};

TEST(ConferirChaveAcesso, TabelaDeChaves) {
    // The rows with a bad field still need a correct check digit, or the digit would be another
    // possible reason for the refusal. For the key starting with 00, the weighted sum is 309, the
    // remainder 1 and the digit 0, as written. Recalculate the last digit when changing a row.
    const CasoConferencia casos[] = {
        {"35261211222333000181570010000001231123456788", nullptr},
        {"CTe35261211222333000181570010000001231123456788", nullptr},
        {"3526 1211 2223 3300 0181 5700 1000 0001 2311 2345 6788", nullptr},
        {"90261211222333000181570010000000011000000017", nullptr},
        {"91261211222333000181570010000000011000000014", nullptr},
        {"53261211222333000181570010000000011000000013", nullptr},
        {"35261211222333000181570010000000011000000015", nullptr},  // December
        // Series 920 to 969 carry a CPF in positions 10-20.
        {"35261200011144477735579200000000551876543210", nullptr},
        {"35261200011144477735579690000000011000000015", nullptr},
        {"", "A chave de acesso deve ter 44 dígitos; tem 0."},
        {"3526121122233300018157001000000123112345678",
         "A chave de acesso deve ter 44 dígitos; tem 43."},
        {"352612112223330001815700100000012311234567880",
         "A chave de acesso deve ter 44 dígitos; tem 45."},
        {"CTe", "A chave de acesso deve ter 44 dígitos; tem 0."},
        {"35261211222333000181570010000001231123456787",
         "Dígito verificador inválido: calculado 8, informado 7."},
        {"00261211222333000181570010000000011000000010", "Código de UF inválido: 00."},
        {"54261211222333000181570010000000011000000010", "Código de UF inválido: 54."},
        {"35260011222333000181570010000000011000000015", "Mês de emissão inválido: 00."},
        {"35261311222333000181570010000000011000000019", "Mês de emissão inválido: 13."},
        {"35261211222333000182570010000000011000000017",
         "CNPJ do emitente inválido: 11222333000182."},
        {"35261200000000000000570010000000011000000012",
         "CNPJ do emitente inválido: 00000000000000."},
        {"35261211222333000181579200000000011000000010",
         "CPF do emitente inválido (série 920): 22333000181."},
        {"35261200011144477736579200000000011000000018",
         "CPF do emitente inválido (série 920): 11144477736."},
        // Just outside the CPF series the same CPF emitter is checked as a CNPJ.
        {"35261200011144477735579190000000011000000018",
         "CNPJ do emitente inválido: 00011144477735."},
        {"35261200011144477735579700000000011000000013",
         "CNPJ do emitente inválido: 00011144477735."},
        {"35261212ABC34501DE35570010000001231123456789", nullptr},
        {"CTe35261212ABC34501DE35670010000000014876543217", nullptr},
        {"35261212ABC34501DE35570010000001231123456788",
         "Dígito verificador inválido: calculado 9, informado 8."},
        {"35261212ABC34501DE36570010000001231123456780",
         "CNPJ do emitente inválido: 12ABC34501DE36."},
        {"35261212ABC34501DE3557001000000123112345678A",
         "A chave de acesso só admite letras no CNPJ (posições 7 a 18): "
         "35261212ABC34501DE3557001000000123112345678A."},
        {"3526AB12ABC34501DE35570010000001231123456789",
         "A chave de acesso só admite letras no CNPJ (posições 7 a 18): "
         "3526AB12ABC34501DE35570010000001231123456789."},
    };
    for (const auto& caso : casos) {
        const auto problema = ProblemaChaveAcesso(caso.texto);
        if (caso.problema == nullptr) {
            // The message dereferences the optional only when the expectation fails, which is
            // exactly when it holds a problem.
            EXPECT_FALSE(problema) << caso.texto << ": " << *problema;
        } else {
            // If a bad key is accepted, the fallback text makes the failure read "válida" instead
            // of dereferencing an empty optional.
            EXPECT_EQ(problema.value_or("válida"), caso.problema) << caso.texto;
        }
        // The yes-or-no check must agree with the detailed one for every row, so the two can't
        // drift apart.
        EXPECT_EQ(ConferirChaveAcesso(caso.texto), caso.problema == nullptr) << caso.texto;
    }
}

// Takes the key without its check digit and returns an empty result for the wrong length or for a
// letter outside the CNPJ. The weights run from 2 to 9 from the right and start over; the digit is
// 11 minus the remainder of the sum by 11, or 0 when the remainder is 0 or 1.
TEST(DigitoChaveAcesso, SoQuarentaETresDigitos) {
    EXPECT_EQ(DigitoChaveAcesso("3526121122233300018157001000000123112345678"), 8);
    // Remainder 1 would give 11 - 1 = 10, which doesn't fit in one digit, so the result is 0. The
    // next line has remainder 2 and gives 9, the highest digit possible.
    EXPECT_EQ(DigitoChaveAcesso("3526121122233300018157001000000003112345678"), 0);
    EXPECT_EQ(DigitoChaveAcesso("3526121122233300018157001000000007112345678"), 9);
    EXPECT_FALSE(DigitoChaveAcesso("352612112223330001815700100000012311234567"));
    EXPECT_FALSE(DigitoChaveAcesso("35261211222333000181570010000001231123456788"));
    EXPECT_FALSE(DigitoChaveAcesso("352612112223330001815700100000012311234567X"));
    // The text has 43 characters, the right length, but three of them are the prefix, which this
    // function doesn't strip.
    EXPECT_FALSE(DigitoChaveAcesso("CTe3526121122233300018157001000000123112345"));
    EXPECT_EQ(DigitoChaveAcesso("35261212ABC34501DE3557001000000123112345678"), 9);
    EXPECT_FALSE(DigitoChaveAcesso("35261212ABC34501DE355700100000012311234567A"));
}

TEST(ExtratoresDaChave, ComESemPrefixoEMalformadas) {
    struct Caso {
        const char* texto;
        int uf;
        // Empty when the key fails its check, unlike the other parts, which are read by position
        // even from an invalid key.
        const char* modelo;
        int codigo;
        // Simply the last character of the text: a key cut to 40 digits gives 5 and the text "7"
        // gives 7. Without any digits the result is 0, the same as for a real check digit 0, so
        // callers can't tell the two apart.
        int digito;
    };
    const Caso casos[] = {
        {"35261211222333000181670010000001231123456780", 35, "67", 12345678, 0},
        {"CTe35261211222333000181670010000001231123456780", 35, "67", 12345678, 0},
        {"CTe43260111222333000181571231234567891123456781", 43, "57", 12345678, 1},
        {"CTe35261200011144477735579200000000551876543210", 35, "57", 87654321, 0},
        {"CTe35261212ABC34501DE35670010000000014876543217", 35, "67", 87654321, 7},
        // A key failing its check still gives its parts, except the model.
        {"35261211222333000181570010000001231123456787", 35, "", 12345678, 7},
        {"3526121122233300018157001000000123112345", 35, "", 0, 5},  // too short for a code
        {"CTe", 0, "", 0, 0},
        {"", 0, "", 0, 0},
        {"7", 0, "", 0, 7},
    };
    // The four extractors run on every text, so each row also shows that a malformed key gives 0
    // or an empty string, not an exception.
    for (const auto& caso : casos) {
        EXPECT_EQ(ChaveExtrairUF(caso.texto), caso.uf) << caso.texto;
        EXPECT_EQ(ChaveExtrairModelo(caso.texto), caso.modelo) << caso.texto;
        EXPECT_EQ(ChaveExtrairCodigo(caso.texto), caso.codigo) << caso.texto;
        EXPECT_EQ(ChaveExtrairDigito(caso.texto), caso.digito) << caso.texto;
    }
}

}  // namespace
