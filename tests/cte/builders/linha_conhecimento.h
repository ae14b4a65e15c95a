/*
 * Supplies database rows held in memory as column-to-value maps, so that builder tests need no
 * real query. A test starts from the default bill, lays the columns of its case over it with com
 * and hands the result to its fixture; invoice rows take their varying columns as arguments
 * instead. Rows are returned by value, so a change made by one test cannot reach another.
 */
#pragma once

#include "banco_falso.h"

// A plain bill of lading as the main query returns it, with every column the cargo, document,
// insurance, invoice and road steps read; tests change the few columns their case is about.
namespace cte::builders::teste {

// The explicit std::string decides which type db::Value holds, instead of leaving a character
// pointer to be converted. The pointer must not be null.
inline db::Value texto(const char* valor) {
    return std::string(valor);
}

// Works on its own copy of the row. A column the row lacks is added rather than refused, so a
// misspelt name leaves the default value in force and the test proves nothing.
inline Registro com(Registro linha, const Registro& alteracoes) {
    for (const auto& [coluna, valor] : alteracoes) {
        linha[coluna] = valor;
    }
    return linha;
}

inline Registro linhaConhecimento() {
    // CGC_TRA has the same digits as the emitter's CNPJ in the road tests, which is what makes the
    // truck the emitter's own there. PLACAC_TRA is filled with blanks, not empty, so code that
    // looks for a trailer plate has to trim first.
    return {
        {"CODIGO_CRT", texto("000101")},
        {"SERIE_CRT", texto("001")},
        {"SITUACAO", texto(" ")},
        {"CTE_REF", texto("")},
        {"COD_REM", texto("000001")},
        {"tp_fre_vr", texto("1")},
        {"VALOR", 15000.0},
        {"NAT_CARGA", texto("PECAS AUTOMOTIVAS                   ")},
        {"PBRUTO_NF", 1234.5678},
        {"PLIQ_NF", 1200.0},
        {"QTDVOL_NF", 0.0},
        {"TIPOSERV", texto("0")},
        {"CNPJ_CPF_EDA", texto("11222333000181")},
        {"INSEST_EDA", texto("110042490114")},
        {"UF_EDA", texto("SP")},
        {"NOME_EDA", texto("TRANSPORTADORA ANTERIOR")},
        {"CTE_REDESP", texto("")},
        {"DOCANT_SER", texto("1")},
        {"DOCANT_NUM", texto("4567")},
        {"DOCANT_DT", db::Date{2026, 12, 1}},
        {"RESP_SEG", texto("9")},
        {"SEGURADORA", texto("SEGURADORA DEMO")},
        {"SEG_APOL", texto("APOL-1")},
        {"SEG_AVERB", texto("AVERB-1")},
        {"SEG_VCARGA", 0.0},
        {"RNTRC", texto("12345678")},
        {"dt_p_ent", db::Date{2026, 12, 20}},
        {"ciot", texto("")},
        {"LOTACAO", texto("N")},
        {"MOTORISTA", texto("JOAO DA SILVA")},
        {"CPF_MOT", texto("12345678909")},
        {"PLACA_TRA", texto("BRA-2E19")},
        {"UF_TRA", texto("SP")},
        {"RENAVAM", texto("12345678901")},
        {"TARA_VEI", std::int64_t{8000}},
        {"CAPKG_VEI", std::int64_t{25000}},
        {"CAPM3_VEI", std::int64_t{90}},
        {"TP_UN_TRA", std::int64_t{0}},
        {"TP_RODADO", texto("03")},
        {"TP_CARROC", texto("02")},
        {"CGC_TRA", texto("23456789000195")},
        {"NOME_TRA", texto("TRANSPORTES DEMO LTDA")},
        {"INSC_TRA", texto("110042490114")},
        {"ESTADO_TRA", texto("SP")},
        {"PLACAC_TRA", texto("        ")},
        {"UFC_TRA", texto("")},
        {"PLACA2_TRA", texto("")},
        {"UF2_TRA", texto("")},
        {"PLACA3_TRA", texto("")},
        {"UF3_TRA", texto("")},
    };
}

// An invoice row of the invoice query.
inline Registro nota(const char* modelo, const char* numero, const char* chave = "",
                     const char* cfop = "5.353") {
    // VALOR has a third decimal that binary floating point holds exactly, so rounding 1000.125 to
    // two places meets a true half.
    return {
        {"NFISCAL", texto(numero)},
        {"SERIE_NF", texto("1")},
        {"MODELO_NF", texto(modelo)},
        {"DTEM_NF", db::Date{2026, 12, 10}},
        {"BASE_ICMS", 1000.0},
        {"VR_ICMS", 120.0},
        {"BC_ICMSST", 0.0},
        {"VR_ICMSST", 0.0},
        {"VLPROD_NF", 900.0},
        {"VALOR", 1000.125},
        {"CFOP_NF", texto(cfop)},
        {"CHAVE_NFE", texto(chave)},
        {"PESO", 10.5},
        {"DT_P_ENT", db::Date{2026, 12, 15}},
    };
}

}  // namespace cte::builders::teste
