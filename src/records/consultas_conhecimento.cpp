// The bill-of-lading queries builders read, with number and series as bound parameters.
#include "records/consultas_conhecimento.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/zeros_esquerda.h"

namespace records {

namespace {

enum class Forma { Principal, Curta };

// Bill, carrier, payment terms and observation columns in the order the builders know them.
// `curta` marks the ones the short form selects as well.
struct Coluna {
    const char* expressao;
    const char* nome;
    bool curta = true;
};

constexpr bool kSoPrincipal = false;

const std::vector<Coluna>& colunasDoConhecimento() {
    static const std::vector<Coluna> colunas = {
        {"CT.HORA_CRT", "HORA_CRT"},
        {"CT.CIOT", "CIOT"},
        {"CT.DT_P_ENT", "DT_P_ENT"},
        {"CT.TP_FRE_VR", "TP_FRE_VR"},
        {"CT.ICMSST_RET", "ICMSST_RET"},
        {"CT.CODIGO_CRT", "CODIGO_CRT"},
        {"CT.SERIE_CRT", "SERIE_CRT"},
        {"CT.CDFIS_CRT", "CDFIS_CRT"},
        {"CT.DATA_CRT", "DATA_CRT"},
        {"CT.HORA_GER", "HORA_GER"},
        {"CT.VR_PRESTA", "VR_PRESTA"},
        {"CT.CHAVE_NFE", "CHAVE_NFE"},
        {"CT.CST_ICMS", "CST_ICMS"},
        {"CT.FRETE_PESO", "FRETE_PESO", kSoPrincipal},
        {"CT.DT_E_PRO", "DT_E_PRO", kSoPrincipal},
        {"CT.DOCANT_NUM", "DOCANT_NUM"},
        {"CT.DOCANT_SER", "DOCANT_SER"},
        {"CT.DOCANT_DT", "DOCANT_DT"},
        {"CT.SITUAC_CTE", "SITUACAO"},
        {"CT.CTE_REF", "CTE_REF"},
        {"CT.REDESPA", "REDESPA"},
        {"CT.NAT_CARGA", "NAT_CARGA"},
        {"CT.QTDE", "QTDE"},
        {"CT.ESPECIE", "ESPECIE"},
        {"CT.NFISCAL", "NFISCAL"},
        {"CT.SERIE_NF", "SERIE_NF"},
        {"CT.MODELO_NF", "MODELO_NF"},
        {"CT.VLPROD_NF", "VLPROD_NF"},
        {"CT.CTE_REDESP", "CTE_REDESP"},
        {"CT.TIPO_MOV", "TIPO_MOV"},
        {"CT.FRETE_CRT", "FRETE_CRT"},
        {"CT.VALOR", "VALOR"},
        {"CT.PESO", "PESO"},
        {"CT.VR_FRETE", "VR_FRETE"},
        {"CT.ESPECIE", "ESPECIE"},
        {"CT.DTEM_NF", "DTEM_NF"},
        {"CT.VR_ADIANT", "VR_ADIANT"},
        {"CT.TP_PRE_ENT", "TP_PRE_ENT"},
        {"CT.BASE_ICMS", "BASE_ICMS"},
        {"CT.ALIQ_ICMS", "ALIQ_ICMS"},
        {"CT.VR_ICMS", "VR_ICMS"},
        {"CT.MARCA", "MARCA"},
        {"CT.PRAZO", "PRAZO"},
        {"CT.OBS", "OBS"},
        {"CT.TIPOSERV", "TIPOSERV"},
        {"CT.CTE_CONTIG", "CTE_CONTIG"},
        {"CT.TIPO_EMIS", "TIPO_EMIS"},
        {"TR.INSC_TRA", "INSC_TRA"},
        {"CT.CPF_MOT", "CPF_MOT"},
        {"TR.TARA_VEI", "TARA_VEI"},
        {"TR.CAPKG_VEI", "CAPKG_VEI"},
        {"TR.CAPM3_VEI", "CAPM3_VEI"},
        {"CT.TPSERV", "TPSERV", kSoPrincipal},
        {"TR.TAF_TRA", "TAF_TRA", kSoPrincipal},
        {"TR.NREST_TRA", "NREST_TRA", kSoPrincipal},
        {"CT.CARAC_AD", "CARAC_AD", kSoPrincipal},
        {"CT.CARAC_SER", "CARAC_SER", kSoPrincipal},
        {"CT.R_VINSS", "R_VINSS"},
        {"CT.R_VPIS", "R_VPIS"},
        {"CT.R_VCOFINS", "R_VCOFINS"},
        {"CT.R_VIR", "R_VIR"},
        {"CT.R_VCSLL", "R_VCSLL"},
        // A carrier without a unit type counts as traction (0).
        {"CAST(IIF(TR.TP_UN_TRA IS NULL OR TR.TP_UN_TRA = '', '1', TR.TP_UN_TRA) AS INTEGER) - 1",
         "TP_UN_TRA"},
        {"TR.TP_RODADO", "TP_RODADO"},
        {"TR.TP_CARROC", "TP_CARROC"},
        {"CT.MOTORISTA", "MOTORISTA"},
        {"CT.PLACA_TRA", "PLACA_TRA"},
        {"CT.UF_TRA", "UF_TRA"},
        {"CT.COD_TRANS", "COD_TRANS"},
        {"CT.MOD_FRE", "MOD_FRE"},
        {"CT.NAT_CARGA", "NAT_CARGA"},
        {"CT.FAT_CONS", "FAT_CONS"},
        {"CPG.CODIGO_CPG", "CODIGO_CPG"},
        {"CPG.NOME_CPG", "NOME_CPG"},
        {"CPG.PARC_CPG", "PARC_CPG"},
        {"CT.VL_RED_BC", "VL_RED_BC"},
        {"CT.REDBC_ICMS", "REDBC_ICMS"},
        {"CT.CTE_SAI", "CTE_SAI"},
        {"CT.CODCLI_COL", "CODCLI_COL"},
        {"CT.CODCLI_ENT", "CODCLI_ENT"},
        {"CT.SEC_CAT", "SEC_CAT"},
        {"CT.PEDAGIO", "PEDAGIO"},
        {"CT.OUTROS", "OUTROS"},
        {"CT.DESPACHO", "DESPACHO"},
        {"CT.CFOP_NF", "CFOP_NF"},
        {"CT.BC_ICMSST", "BC_ICMSST"},
        {"CT.VR_ICMSST", "VR_ICMSST"},
        {"CT.ALQBC_ST", "ALQBC_ST"},
        {"CT.PBRUTO_NF", "PBRUTO_NF"},
        {"CT.PLIQ_NF", "PLIQ_NF"},
        {"CT.QTDVOL_NF", "QTDVOL_NF"},
        {"CT.CHAVE_CTE", "CHAVE_CTE"},
        {"TR.NOME_TRA", "NOME_TRA"},
        {"TR.ESTADO_TRA", "ESTADO_TRA"},
        {"TR.RNTRC", "RNTRC"},
        {"CT.SEGURADORA", "SEGURADORA"},
        {"CT.SEG_APOL", "SEG_APOL"},
        {"CT.RESP_SEG", "RESP_SEG"},
        {"CT.SEG_AVERB", "SEG_AVERB"},
        {"CT.SEG_VCARGA", "SEG_VCARGA"},
        {"O1.DESC_OBS", "OBS1"},
        {"O2.DESC_OBS", "OBS2"},
        {"CT.COD_ANTT", "COD_ANTT"},
        {"CT.CNPJ_TRA", "CGC_TRA"},
        {"CT.RENAVAM", "RENAVAM"},
        {"CT.LOTACAO", "LOTACAO"},
        {"CT.PLACAC_TRA", "PLACAC_TRA"},
        {"CT.UFC_TRA", "UFC_TRA"},
        {"CT.PLACA2_TRA", "PLACA2_TRA"},
        {"CT.UF2_TRA", "UF2_TRA"},
        {"CT.PLACA3_TRA", "PLACA3_TRA"},
        {"CT.UF3_TRA", "UF3_TRA"},
        {"CT.BCUFDEST", "BCUFDEST", kSoPrincipal},
        {"CT.PFCPUFDEST", "PFCPUFDEST", kSoPrincipal},
        {"CT.AICMSUFDES", "AICMSUFDES", kSoPrincipal},
        {"CT.AICMSINTER", "AICMSINTER", kSoPrincipal},
        {"CT.PICMSIPART", "PICMSIPART", kSoPrincipal},
        {"CT.VFCPUFDEST", "VFCPUFDEST", kSoPrincipal},
        {"CT.ICMSUFDEST", "ICMSUFDEST", kSoPrincipal},
        {"CT.ICMSUFREME", "ICMSUFREME", kSoPrincipal},
        {"CT.CONS_FIN", "CONS_FIN", kSoPrincipal},
        {"CT.CEP_ORIG", "CEP_ORIG"},
        {"CT.CEP_DEST", "CEP_DEST"},
    };
    return colunas;
}

// One party of the bill: a CLIENTES alias and how its block is named.
struct Parte {
    const char* alias;
    const char* sufixo;
    const char* flagContribuinte;  // nullptr: none
    const char* segundoEmail;      // source column of EMAIL2_s, nullptr: none
    bool segundoEmailNaFormaCurta;
    bool emailRepetido;  // EMAIL_s selected once more at the end of the block
};

constexpr std::array<Parte, 7> kPartes = {{
    {"RC", "REM", "CONT_REM", "EMAIL2", true, true},
    {"DC", "DES", "CONT_DEST", "EMAIL2", true, true},
    {"EX", "EXP", "CONT_EXE", "EMAIL", false, false},
    {"RB", "REC", "CONT_REC", "EMAIL", false, false},
    {"OU", "OUT", "CONT_OUT", "EMAIL", false, false},
    {"CO", "COL", "CONT_COL", nullptr, false, false},
    {"EN", "ENT", "CONT_ENT", nullptr, false, false},
}};

// A blank or (main form only) NULL column falls back to another value.
std::string substituto(Forma forma, const std::string& coluna, const std::string& senao) {
    const std::string nulo = forma == Forma::Principal ? " OR " + coluna + " IS NULL" : "";
    return fmt::format("IIF(TRIM({0}) = ''{1}, {2}, {0})", coluna, nulo, senao);
}

std::string cnpjOuCpf(Forma forma, const std::string& alias) {
    return substituto(forma, alias + ".CGC_CLI", alias + ".CPF_CLI");
}

std::string inscricao(Forma forma, const std::string& alias) {
    return substituto(forma, alias + ".INSEST_CLI", "'ISENTO'");
}

void acrescenta(std::string& lista, const std::string& expressao, const std::string& nome) {
    lista += lista.empty() ? "" : ", ";
    lista += expressao + " AS " + nome;
}

void acrescentaParte(std::string& lista, Forma forma, const Parte& parte) {
    const std::string a = parte.alias;
    const std::string s = parte.sufixo;
    const std::pair<const char*, const char*> simples[] = {
        {"CODIGO_CLI", "COD_"},  {"NOME_CLI", "NOME_"},     {"EMAIL", "EMAIL_"},
        {"FANT_CLI", "FANT_"},   {"END_CLI", "END_"},       {"NRO_CLI", "NO_"},
        {"COMPL_CLI", "COMPL_"}, {"BAIRRO_CLI", "BAIRRO_"}, {"CIDADE_CLI", "CIDADE_"},
        {"CEP_CLI", "CEP_"},     {"ESTADO_CLI", "UF_"},
    };
    for (const auto& [origem, prefixo] : simples) {
        acrescenta(lista, a + "." + origem, prefixo + s);
    }
    acrescenta(lista, cnpjOuCpf(forma, a), "CNPJ_CPF_" + s);
    acrescenta(lista, inscricao(forma, a), "INSEST_" + s);
    acrescenta(lista, a + ".FONE_CLI", "FONE_" + s);
    acrescenta(lista, a + ".PAIS_CLI", "PAIS_" + s);
    if (forma == Forma::Principal && parte.flagContribuinte != nullptr) {
        acrescenta(lista, a + ".CONTRIB", parte.flagContribuinte);
    }
    if (parte.segundoEmail != nullptr &&
        (forma == Forma::Principal || parte.segundoEmailNaFormaCurta)) {
        acrescenta(lista, a + "." + parte.segundoEmail, "EMAIL2_" + s);
    }
    if (parte.emailRepetido) {
        acrescenta(lista, a + ".EMAIL", "EMAIL_" + s);
    }
}

// The issuer of the previous document: identification only.
void acrescentaEmissorAnterior(std::string& lista) {
    acrescenta(lista, "DA.CODIGO_CLI", "COD_EDA");
    acrescenta(lista, "DA.NOME_CLI", "NOME_EDA");
    acrescenta(lista, "DA.ESTADO_CLI", "UF_EDA");
    acrescenta(lista, cnpjOuCpf(Forma::Principal, "DA"), "CNPJ_CPF_EDA");
    acrescenta(lista, inscricao(Forma::Principal, "DA"), "INSEST_EDA");
}

constexpr const char* kJuncoes =
    " FROM SICRTC CT"
    " LEFT JOIN SIESTCPG CPG ON CPG.CODIGO_CPG = CT.COD_PAG"
    " LEFT JOIN CLIENTES RC ON RC.CODIGO_CLI = CT.REMETENTE"
    " LEFT JOIN CLIENTES DC ON DC.CODIGO_CLI = CT.DESTINATA"
    " LEFT JOIN CLIENTES RB ON RB.CODIGO_CLI = CT.REDESPA"
    " LEFT JOIN CLIENTES OU ON OU.CODIGO_CLI = CT.TOMA_OUT"
    " LEFT JOIN CLIENTES CO ON CO.CODIGO_CLI = CT.CODCLI_COL"
    " LEFT JOIN CLIENTES EN ON EN.CODIGO_CLI = CT.CODCLI_ENT"
    " LEFT JOIN CLIENTES DA ON DA.CODIGO_CLI = CT.EMIDOCANT"
    " LEFT JOIN CLIENTES EX ON EX.CODIGO_CLI = CT.CONSIGNA"
    " LEFT JOIN SIESTTRA TR ON CAST(TR.CODIGO_TRA AS INTEGER) = CAST(CT.COD_TRANS AS INTEGER)"
    " LEFT JOIN SIESTOBS O1 ON CT.COD_OBS1 = O1.CODIGO_OBS"
    " LEFT JOIN SIESTOBS O2 ON CT.COD_OBS2 = O2.CODIGO_OBS";

// A bound text typed wide enough for any value: Firebird otherwise types the parameter after
// the CHAR column it meets and refuses a longer value instead of finding nothing.
constexpr const char* kTextoLivre = "CAST(? AS VARCHAR(60))";

// The select list and joins; the filter is the caller's.
std::string selecaoEJuncoes(Forma forma) {
    std::string lista;
    for (const Coluna& coluna : colunasDoConhecimento()) {
        if (forma == Forma::Principal || coluna.curta) {
            acrescenta(lista, coluna.expressao, coluna.nome);
        }
    }
    for (const Parte& parte : kPartes) {
        acrescentaParte(lista, forma, parte);
    }
    if (forma == Forma::Principal) {
        acrescentaEmissorAnterior(lista);
    }
    acrescenta(lista, "CT.NO_CONTRA", "NO_CONTRA");
    acrescenta(lista, "CT.NO_DT", "NO_DT");
    acrescenta(lista, "TR.NO_EIXOS", "NO_EIXOS");
    return "SELECT " + lista + kJuncoes;
}

std::string comando(Forma forma) {
    return fmt::format("{} WHERE CT.CODIGO_CRT = {} AND TRIM(CT.SERIE_CRT) = {}",
                       selecaoEJuncoes(forma), kTextoLivre, kTextoLivre);
}

LinhaConsulta posiciona(std::unique_ptr<db::ResultSet> resultado) {
    LinhaConsulta linha{std::move(resultado), false};
    linha.encontrado = linha.linha->next();
    return linha;
}

std::vector<db::Value> numeroESerie(std::string_view numero, std::string_view serie) {
    return {std::string(numero), std::string(serie)};
}

}  // namespace

const std::string& comandoConsultaPrincipal() {
    static const std::string sql = comando(Forma::Principal);
    return sql;
}

LinhaConsulta consultaSQLPrincipal(db::Backend& banco, std::string_view numero,
                                   std::string_view serie) {
    try {
        return posiciona(banco.select(comandoConsultaPrincipal(), numeroESerie(numero, serie)));
    } catch (const std::exception& falha) {
        throw FalhaConsultaPrincipal(
            std::string(26, ' ') +
            "Erro ao executar a consulta SQL \r\n\r\n Erro: " + falha.what());
    }
}

std::unique_ptr<db::ResultSet> consultaSQLPrincipalFaixa(db::Backend& banco,
                                                         std::string_view inicial,
                                                         std::string_view final,
                                                         std::string_view serie) {
    static const std::string sql =
        fmt::format("{0} WHERE CT.CODIGO_CRT BETWEEN {1} AND {1} AND TRIM(CT.SERIE_CRT) = {1}",
                    selecaoEJuncoes(Forma::Principal), kTextoLivre);
    return banco.select(sql, {std::string(inicial), std::string(final), std::string(serie)});
}

std::string modeloDoConhecimento(const db::ResultSet& linha) {
    return linha.text("MOD_FRE") == "67" ? "67" : "57";
}

std::string tituloConhecimentoNaoEncontrado() {
    return std::string(40, ' ') + "A V I S O  ";
}

std::string textoConhecimentoNaoEncontrado() {
    return "\r\nConhecimento Transporte não encontrado na base de dados.";
}

FormaCurta exeSQLConhecimento(db::Backend& banco, std::string_view numero, std::string_view serie) {
    static const std::string sql = comando(Forma::Curta);
    FormaCurta resultado;
    // Counted on a run of its own, so the kept result stays on its first row.
    auto contagem = banco.select(sql, numeroESerie(numero, serie));
    while (contagem->next()) {
        ++resultado.linhas;
    }
    resultado.conhecimento = posiciona(banco.select(sql, numeroESerie(numero, serie)));
    return resultado;
}

std::string textoFalhaFormaCurta(std::string_view erro) {
    return "Ocorreu erro na busca no banco de dados (SQL).\r\n" + std::string(erro);
}

std::unique_ptr<db::ResultSet> notasDoConhecimento(db::Backend& banco, db::Banco tipo,
                                                   std::string_view codigoCrt,
                                                   std::string_view serieCrt) {
    // Firebird's form has no delivery date column.
    const bool comEntrega = tipo == db::Banco::Dbf;
    const std::string sql = fmt::format(
        "SELECT NFISCAL, SERIE_NF, MODELO_NF, DTEM_NF, BASE_ICMS, VR_ICMS, BC_ICMSST, VR_ICMSST, "
        "VLPROD_NF, VALOR, CFOP_NF, CHAVE_NFE, PESO{0} FROM SICRTC "
        "WHERE CODIGO_CRT = {2} AND SERIE_CRT = {2} "
        "UNION SELECT NO_NF, SERIE_NF, MODELO_NF, DT_EMIS_NF, BCICMS_NF, VRICMS_NF, BC_ST_NF, "
        "VR_ST_NF, VRPROD_NF, VRTOT_NF, CFOP_NF, CHAVE_NF, PESO{1} FROM SICTENF "
        "WHERE CODIGO_CTE = {2} AND SERIE_CTE = {2}",
        comEntrega ? ", DT_P_ENT" : "", comEntrega ? ", DT_EMIS_NF" : "", kTextoLivre);
    const std::string codigo(codigoCrt), serie(serieCrt);
    return banco.select(sql, {codigo, serie, codigo, serie});
}

LinhaConsulta reboquePorPlaca(db::Backend& banco, std::string_view placa) {
    // A blank unit type or registration reads like a missing one, as in the main query: the
    // DBF tables keep blanks where Firebird keeps NULL, and a blank type would read as -1.
    static const std::string sql = fmt::format(
        "SELECT CA.CODIGO_TRA AS CODIGO_TRA, CA.RENAVAM AS RENAVAM_CA, CA.RNTRC AS RNTRC_CA, "
        "CA.NOME_TRA AS NOME_TRA_CA, CA.ESTADO_TRA AS ESTADO_TRA, CA.TARA_VEI AS TARA_VEI, "
        "CA.CAPKG_VEI AS CAPKG_VEI, CA.CAPM3_VEI AS CAPM3_VEI, "
        "(CAST(IIF(CA.TP_UN_TRA IS NULL OR CA.TP_UN_TRA = '', '1', CA.TP_UN_TRA) AS INTEGER) "
        "- 1) AS TP_UN_TRA, "
        "CA.TP_RODADO AS TP_RODADO, CA.TP_CARROC AS TP_CARROC, CA.CGC_TRA AS CGC_TRA_CA, "
        "IIF(CA.INSC_TRA = '' OR CA.INSC_TRA IS NULL, 'ISENTO', CA.INSC_TRA) AS INSC_TRA_CA "
        "FROM SIESTTRA CA WHERE CA.PLACA_TRA = {}",
        kTextoLivre);
    return posiciona(banco.select(sql, {std::string(placa)}));
}

std::string quantidadeEixos(db::Backend& banco, std::string_view numero, std::string_view serie) {
    static const std::string sql = [] {
        std::string uniao;
        for (const char* placa : {"PLACA_TRA", "PLACA2_TRA", "PLACA3_TRA", "PLACAC_TRA"}) {
            uniao += fmt::format(
                "{0}SELECT S.{1} AS PLACA, T.NO_EIXOS AS NO_EIXOS FROM SICRTC S "
                "LEFT JOIN SIESTTRA T ON T.PLACA_TRA = S.{1} "
                "WHERE S.CODIGO_CRT = {2} AND S.SERIE_CRT = {2}",
                uniao.empty() ? "" : " UNION ", placa, kTextoLivre);
        }
        return "SELECT SUM(NO_EIXOS) AS NO_EIXOS FROM (" + uniao + ") TEMP";
    }();
    std::vector<db::Value> parametros;
    for (int vez = 0; vez < 4; ++vez) {
        parametros.emplace_back(std::string(numero));
        parametros.emplace_back(std::string(serie));
    }
    auto resultado = banco.select(sql, parametros);
    return resultado->next() && !resultado->isNull("NO_EIXOS")
               ? std::to_string(resultado->integer("NO_EIXOS"))
               : std::string();
}

std::unique_ptr<db::ResultSet> faturaEParcelas(db::Backend& banco, std::string_view numero,
                                               std::string_view serie) {
    static const std::string sql = fmt::format(
        "SELECT * FROM SIFATURA WHERE TIPO_REG = 9 AND NUMERO_NF = {0} AND SERIE_FAT = {0}",
        kTextoLivre);
    return banco.select(sql, numeroESerie(numero, serie));
}

std::unique_ptr<db::ResultSet> parcelasDaNota(db::Backend& banco, std::string_view numero,
                                              std::string_view serie) {
    static const std::string sql =
        fmt::format("SELECT * FROM NFFAT WHERE NOTAFISCAL = {0} AND SERIE = {0}", kTextoLivre);
    return banco.select(
        sql, numeroESerie(platform::ZerosEsquerda(numero, 6), platform::ZerosEsquerda(serie, 3)));
}

LinhaConsulta municipioPorCep(db::Backend& banco, std::string_view cep) {
    static const std::string sql = fmt::format("SELECT * FROM SICEP WHERE COCEP = {}", kTextoLivre);
    return posiciona(banco.select(sql, {std::string(cep.substr(0, 5))}));
}

LinhaConsulta registroDoCTe(db::Backend& banco, std::string_view numero, std::string_view serie) {
    // Compared as text on both back-ends: Firebird refuses CODIGO_CTE against a bare number.
    static const std::string sql = fmt::format(
        "SELECT * FROM SICTEREG WHERE CODIGO_CTE = {0} AND SERIE_CTE = {0}", kTextoLivre);
    return posiciona(banco.select(
        sql, numeroESerie(platform::ZerosEsquerda(numero, 9), platform::ZerosEsquerda(serie, 3))));
}

}  // namespace records
