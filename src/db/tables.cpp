// The host ERP's tables the program uses: columns, types, widths, DBF folders and tags.
#include "db/tables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <string>

namespace db {

namespace {

constexpr int kValor = 15;   // money and tax values: NUMERIC(15,2)
constexpr int kCep = 9;      // as the host's entry mask keeps it: "99999-999", blank as "     -   "
constexpr int kCfop = 5;     // "5.353": the builders drop the dot
constexpr int kEmail = 100;  // longer than the 60 characters the XML takes
constexpr int kRegistroEstadual = 25;  // the CT-e OS checks want all 25 characters

CampoHost texto(std::string_view nome, int largura) {
    return {nome, TipoCampo::Texto, largura};
}
CampoHost textoVariavel(std::string_view nome, int largura) {
    return {nome, TipoCampo::TextoVariavel, largura};
}
CampoHost numerico(std::string_view nome, int largura, int decimais = 0) {
    return {nome, TipoCampo::Numerico, largura, decimais};
}
CampoHost valor(std::string_view nome) {
    return numerico(nome, kValor, 2);
}
CampoHost percentual(std::string_view nome) {
    return numerico(nome, 5, 2);
}
CampoHost peso(std::string_view nome) {
    return numerico(nome, kValor, 4);
}
// A code read as an integer (1, 2, 3, 9), not an amount.
CampoHost codigo(std::string_view nome) {
    return numerico(nome, 1);
}
CampoHost real(std::string_view nome) {
    return {nome, TipoCampo::Real};
}
CampoHost inteiro(std::string_view nome) {
    return {nome, TipoCampo::Inteiro};
}
CampoHost data(std::string_view nome) {
    return {nome, TipoCampo::Data};
}

// The instalments of an invoice: a due date and a value per pair, read as VENCTO1/VALOR1
// onwards for as many pairs as the table has.
std::vector<CampoHost> camposNFFAT() {
    static constexpr std::string_view vencimentos[] = {
        "VENCTO1", "VENCTO2", "VENCTO3", "VENCTO4",  "VENCTO5",  "VENCTO6",
        "VENCTO7", "VENCTO8", "VENCTO9", "VENCTO10", "VENCTO11", "VENCTO12"};
    static constexpr std::string_view valores[] = {"VALOR1", "VALOR2",  "VALOR3",  "VALOR4",
                                                   "VALOR5", "VALOR6",  "VALOR7",  "VALOR8",
                                                   "VALOR9", "VALOR10", "VALOR11", "VALOR12"};
    std::vector<CampoHost> campos{texto("NOTAFISCAL", 6), texto("SERIE", 3), data("VENCTO"),
                                  valor("VALOR")};
    for (std::size_t par = 0; par < std::size(vencimentos); ++par) {
        campos.push_back(data(vencimentos[par]));
        campos.push_back(valor(valores[par]));
    }
    return campos;
}

std::vector<TabelaHost> descreveTabelas() {
    return {
        {"SICRTC",
         {
             // identity and control
             texto("CODIGO_CRT", 6),
             texto("SERIE_CRT", 3),
             data("DATA_CRT"),
             texto("HORA_CRT", 8),
             texto("HORA_GER", 8),
             texto("SITUAC_CTE", 1),
             texto("TIPO_EMIS", 1),
             texto("MOD_FRE", 2),
             texto("CTE_CONTIG", 1),
             texto("CTE_SAI", 1),
             texto("CHAVE_CTE", 9),
             texto("CH_CTE", 44),
             texto("CH_CTE_CON", 44),
             texto("CTE_RECIBO", 15),
             texto("CTE_CD_RET", 3),
             texto("CRTC_CAN", 1),
             texto("NO_MDFE", 9),
             numerico("NO_REG", 10),
             texto("CDFIS_CRT", 5),
             texto("TIPO_MOV", 3),
             texto("TIPOSERV", 1),
             texto("TPSERV", 1),
             texto("TIPO_DOC", 1),
             texto("CTE_REF", 44),
             texto("CTE_REDESP", 44),
             texto("DOCANT_NUM", 20),
             texto("DOCANT_SER", 3),
             data("DOCANT_DT"),
             texto("EMIDOCANT", 6),
             // parties
             texto("REMETENTE", 6),
             texto("DESTINATA", 6),
             texto("REDESPA", 6),
             texto("TOMA_OUT", 6),
             texto("CODCLI_COL", 6),
             texto("CODCLI_ENT", 6),
             texto("CONSIGNA", 6),
             texto("FAT_CONS", 1),
             texto("CEP_ORIG", kCep),
             texto("CEP_DEST", kCep),
             // values and taxes
             valor("VR_PRESTA"),
             codigo("FRETE_CRT"),
             valor("FRETE_PESO"),
             valor("VR_FRETE"),
             valor("VALOR"),
             valor("SEC_CAT"),
             valor("PEDAGIO"),
             valor("OUTROS"),
             valor("DESPACHO"),
             valor("VR_ADIANT"),
             texto("TP_FRE_VR", 1),
             valor("BASE_ICMS"),
             percentual("ALIQ_ICMS"),
             valor("VR_ICMS"),
             valor("VL_RED_BC"),
             percentual("REDBC_ICMS"),
             texto("CST_ICMS", 2),
             valor("BC_ICMSST"),
             valor("VR_ICMSST"),
             percentual("ALQBC_ST"),
             valor("ICMSST_RET"),
             valor("BCUFDEST"),
             percentual("PFCPUFDEST"),
             percentual("AICMSUFDES"),
             percentual("AICMSINTER"),
             percentual("PICMSIPART"),
             valor("VFCPUFDEST"),
             valor("ICMSUFDEST"),
             valor("ICMSUFREME"),
             texto("CONS_FIN", 1),
             valor("R_VPIS"),
             valor("R_VCOFINS"),
             valor("R_VIR"),
             valor("R_VINSS"),
             valor("R_VCSLL"),
             texto("COD_PAG", 3),
             texto("COD_OBS1", 3),
             texto("COD_OBS2", 3),
             textoVariavel("OBS", 254),
             texto("CARAC_AD", 15),
             texto("CARAC_SER", 30),
             // cargo and documents
             texto("NAT_CARGA", 60),
             numerico("QTDE", 10),
             texto("ESPECIE", 20),
             texto("MARCA", 20),
             peso("PESO"),
             texto("NFISCAL", 9),
             texto("SERIE_NF", 3),
             texto("MODELO_NF", 2),
             valor("VLPROD_NF"),
             data("DTEM_NF"),
             texto("CFOP_NF", kCfop),
             texto("CHAVE_NFE", 44),
             peso("PBRUTO_NF"),
             peso("PLIQ_NF"),
             numerico("QTDVOL_NF", 10),
             data("DT_P_ENT"),
             texto("TP_PRE_ENT", 1),
             data("DT_E_PRO"),
             numerico("PRAZO", 3),
             // road transport
             texto("COD_TRANS", 6),
             texto("MOTORISTA", 60),
             texto("CPF_MOT", 11),
             texto("PLACA_TRA", 8),
             texto("UF_TRA", 2),
             texto("PLACAC_TRA", 8),
             texto("UFC_TRA", 2),
             texto("PLACA2_TRA", 8),
             texto("UF2_TRA", 2),
             texto("PLACA3_TRA", 8),
             texto("UF3_TRA", 2),
             texto("RENAVAM", 11),
             texto("CNPJ_TRA", 14),
             texto("COD_ANTT", 14),
             texto("LOTACAO", 1),
             texto("CIOT", 12),
             texto("NO_CONTRA", 20),
             texto("NO_DT", 20),
             texto("SEGURADORA", 30),
             texto("SEG_APOL", 20),
             texto("RESP_SEG", 1),
             texto("SEG_AVERB", 40),
             valor("SEG_VCARGA"),
         }},
        {"SICTEREG",
         {numerico("NO_REG", 10), texto("CODIGO_CTE", 9), texto("SERIE_CTE", 3), texto("LOTE", 15),
          texto("CHAVE_CTE", 9), texto("CHAVE", 44), texto("RECIBO", 15), texto("PROT_CTE", 15),
          texto("ASSINAT", 28), data("DATA_AUTO"), texto("HORA_AUTO", 8),
          textoVariavel("MENSAGEM", 254), texto("USUARIO", 10), texto("CANCELADA", 1),
          textoVariavel("MOTIVO", 254), texto("PROT_CAN", 15), data("DATA_CAN")}},
        {"SICTEINU",
         {texto("CODCTE_INI", 9), texto("CODCTE_FIM", 9), texto("SERIE_CTE", 3), texto("ANO", 4),
          textoVariavel("MOTIVO", 254), data("DT_INUT"), texto("HORA", 8), texto("MODELOCTE", 2),
          texto("PROTOCOLO", 15), texto("VERSAO", 4), texto("AMBIENTE", 1), texto("USUARIO", 10)}},
        {"SICRTCCE",
         {texto("CODIGO_CRT", 9), texto("SERIE_CRT", 3), real("NO_REG"), inteiro("TIPO_REG"),
          inteiro("NRO_COR"), texto("PROT_AUT", 20), data("DT_AUT"), texto("CHAVE_CTE", 44),
          texto("GRUPO_ALT", 50), texto("CAMPO_ALT", 50), textoVariavel("VALOR_ALT", 500),
          texto("HORA_AUT", 8), real("STATUS"), real("NO_IT_ALT"),
          // who sent the letter; written by the Firebird back-end only
          texto("USUARIO", 10)}},
        {"CTEENV",
         {numerico("CODIGO", 9), texto("CODIGO_CTE", 9), texto("SERIE_CTE", 3),
          texto("CHAVE_CTE", 44), textoVariavel("EMAIL", 600), texto("STATUS", 1)}},
        {"CCEENV",
         {texto("CODIGO_CC", 9), texto("SERIE_CC", 3), texto("CHAVE_CC", 44),
          textoVariavel("EMAIL", 600), texto("COD_SIT", 1), numerico("NRO_COR", 5)}},
        {"DADOSSIS",
         // END is a reserved word in Firebird: there the column is ENDERECO.
         {texto("CGC", 18),     texto("INSEST", 20),
          texto("EMPRESA", 60), texto("N_FANTASIA", 60),
          texto("RNTRC", 8),    texto("TELEFONE", 14),
          texto("CEP", kCep),   {"ENDERECO", TipoCampo::Texto, 60, 0, "END"},
          texto("NUMERO", 10),  texto("COMPL", 30),
          texto("BAIRRO", 40),  texto("CIDADE", 40),
          texto("UF", 2),       texto("TP_EMPRESA", 1),
          texto("EMAIL", 60),   texto("CFG_CTE", 1),
          texto("TAF_EMP", 12), texto("NREST_EMP", kRegistroEstadual),
          texto("CFG_MDFE", 1), texto("SERIE_CRT", 3)}},
        {"SICEP",
         {texto("COCEP", 5), texto("ESTADO", 2), texto("COMUNICIPI", 7), texto("NOMUNICIPI", 60)}},
        {"CLIENTES",
         {texto("CODIGO_CLI", 6), texto("NOME_CLI", 60), texto("FANT_CLI", 60),
          texto("END_CLI", 60), texto("NRO_CLI", 10), texto("COMPL_CLI", 30),
          texto("BAIRRO_CLI", 40), texto("CIDADE_CLI", 40), texto("CEP_CLI", kCep),
          texto("ESTADO_CLI", 2), texto("PAIS_CLI", 4), texto("CGC_CLI", 18), texto("CPF_CLI", 14),
          texto("INSEST_CLI", 20), texto("FONE_CLI", 14), texto("EMAIL", kEmail),
          texto("EMAIL2", kEmail), texto("CONTRIB", 1)}},
        {"SIESTTRA",
         {texto("CODIGO_TRA", 6), texto("NOME_TRA", 60), texto("ESTADO_TRA", 2),
          texto("INSC_TRA", 20), texto("RNTRC", 8), texto("TAF_TRA", 12),
          texto("NREST_TRA", kRegistroEstadual), numerico("TARA_VEI", 10),
          numerico("CAPKG_VEI", 10), numerico("CAPM3_VEI", 5), texto("TP_UN_TRA", 1),
          texto("TP_RODADO", 2), texto("TP_CARROC", 2), numerico("NO_EIXOS", 2),
          // the vehicle itself: trailers are found by plate
          texto("PLACA_TRA", 8), texto("RENAVAM", 11), texto("CGC_TRA", 14)}},
        {"SIESTOBS", {texto("CODIGO_OBS", 3), textoVariavel("DESC_OBS", 254)}},
        {"SIESTCPG", {texto("CODIGO_CPG", 3), texto("NOME_CPG", 40), numerico("PARC_CPG", 3)}},
        {"SICTENF",
         {texto("CODIGO_CTE", 9), texto("SERIE_CTE", 3), texto("NO_NF", 9), texto("SERIE_NF", 3),
          texto("MODELO_NF", 2), data("DT_EMIS_NF"), valor("BCICMS_NF"), valor("VRICMS_NF"),
          valor("BC_ST_NF"), valor("VR_ST_NF"), valor("VRPROD_NF"), valor("VRTOT_NF"),
          texto("CFOP_NF", kCfop), texto("CHAVE_NF", 44), peso("PESO")}},
        {"SIFATURA",
         {numerico("TIPO_REG", 1), texto("NUMERO_NF", 6), texto("SERIE_FAT", 3),
          valor("VR_NOTAFIS"), valor("VR_DESC"), texto("NUMFAT", 12), data("VENCTO"),
          valor("VALOR")}},
        {"NFFAT", camposNFFAT()},
        {"TIPOMOV", {texto("CODIGO_TM", 3), texto("DESC_TM", 40)}},
        {"MDFEDOC",
         {texto("CODIGO_MD", 9), texto("SERIE_MD", 3), texto("COD_DOC", 9), texto("SERIE_DOC", 3),
          numerico("TP_DOC", 1)}},
        {"SIMDFE", {texto("CODIGO_MD", 9), texto("SERIE", 3), texto("STATUS", 1)}},
        {"IMPCP", {texto("CODIGO", 7), percentual("ALIQNAC")}},
    };
}

void acrescentarIndicesEPastas(std::vector<TabelaHost>& tabelas) {
    struct Extra {
        std::string_view tabela;
        std::vector<IndiceHost> indices;
        PastaTabela pasta = PastaTabela::Empresa;
    };
    const Extra extras[] = {
        {"SICRTC", {{"SICODCRT", "CODIGO_CRT+SERIE_CRT"}, {"SIDATCRT", "DTOS(DATA_CRT)"}}},
        {"SICTEREG", {{"SIREGCTE", "CODIGO_CTE+SERIE_CTE"}}},
        {"SICTEINU", {{"SIINUCTE", "SERIE_CTE+CODCTE_INI"}}},
        {"SICRTCCE", {{"SICCECHV", "CHAVE_CTE"}}},
        {"CTEENV", {{"CODIGO", "CODIGO"}}, PastaTabela::CTe},
        {"CCEENV", {}, PastaTabela::CartaCorrecao},
        {"SICEP", {{"COCEP", "COCEP"}}, PastaTabela::Raiz},
        {"CLIENTES", {{"CODCLI", "CODIGO_CLI"}, {"NOMECLI", "UPPER(NOME_CLI)"}}},
        {"SIESTTRA", {{"CODTRA", "CODIGO_TRA"}, {"PLACATRA", "PLACA_TRA"}}},
        {"SIESTOBS", {{"CODOBS", "CODIGO_OBS"}}},
        {"SIESTCPG", {{"CODCPG", "CODIGO_CPG"}}},
        {"SICTENF", {{"SICTENF", "CODIGO_CTE+SERIE_CTE"}}},
        {"SIFATURA", {{"SIFATNF", "NUMERO_NF+SERIE_FAT"}}},
        {"NFFAT", {{"NFFAT", "NOTAFISCAL+SERIE"}}},
        {"TIPOMOV", {{"CODTPMOV", "CODIGO_TM"}, {"SIDESTM", "DESC_TM"}}},
        {"MDFEDOC", {{"MDFEDOC", "COD_DOC+SERIE_DOC"}}},
        {"SIMDFE", {{"SIMDFE", "CODIGO_MD+SERIE"}}},
        {"IMPCP", {{"CODIGO", "CODIGO"}}, PastaTabela::Raiz},
    };
    for (const Extra& extra : extras) {
        for (TabelaHost& tabela : tabelas) {
            if (tabela.nome == extra.tabela) {
                tabela.indices = extra.indices;
                tabela.pasta = extra.pasta;
            }
        }
    }
    // The host's SICTEREG carries its registration index in a file of its own.
    for (TabelaHost& tabela : tabelas) {
        if (tabela.nome == "SICTEREG") {
            tabela.indicesAvulsos = {"SIREGCTE.CDX"};
        }
    }
}

}  // namespace

const std::vector<TabelaHost>& tabelasHost() {
    static const std::vector<TabelaHost> tabelas = [] {
        std::vector<TabelaHost> lista = descreveTabelas();
        acrescentarIndicesEPastas(lista);
        return lista;
    }();
    return tabelas;
}

const TabelaHost* tabelaDoArquivo(std::string_view nomeSemExtensao) {
    for (const TabelaHost& tabela : tabelasHost()) {
        if (tabela.nome.size() == nomeSemExtensao.size() &&
            std::equal(tabela.nome.begin(), tabela.nome.end(), nomeSemExtensao.begin(),
                       [](char a, char b) {
                           return std::toupper(static_cast<unsigned char>(a)) ==
                                  std::toupper(static_cast<unsigned char>(b));
                       })) {
            return &tabela;
        }
    }
    return nullptr;
}

const TabelaHost& tabelaHost(std::string_view nome) {
    for (const TabelaHost& tabela : tabelasHost()) {
        if (tabela.nome == nome) {
            return tabela;
        }
    }
    throw std::out_of_range("Tabela desconhecida: " + std::string(nome));
}

}  // namespace db
