// The groups and fields a correction letter may correct, with each value's editor.
#include "operations/catalogo_carta_correcao.h"

#include <algorithm>

namespace operations {

namespace {

using ui::CampoCorrecao;
using ui::EditorValor;
using ui::GrupoCorrecao;
using ui::TipoEditor;

// Exactly seven digits, the length of a município code; the fields cMun and cMunEnv use it.
constexpr std::string_view kMascara1 = "\\d\\d\\d\\d\\d\\d\\d";
// Two digits in parentheses, four digits, a hyphen and four more, as in (31)3333-4444.
// valorParaGravar takes the parentheses and the hyphen out again, so that value is stored as
// 3133334444.
constexpr std::string_view kMascara2 = "\\(\\d\\d\\)\\d\\d\\d\\d-\\d\\d\\d\\d";
constexpr std::string_view kMascara3 = "(([A-Z]|[a-z]) | \\s)*";
constexpr std::string_view kMascara4 = "\\d{9} | s/n | S/N";
// The postcode as it is typed, for example 30.130-010; valorParaGravar stores it as 30130010.
constexpr std::string_view kMascara5 = "\\d\\d\\.\\d\\d\\d\\-\\d\\d\\d";
constexpr std::string_view kMascara6 = "\\d\\d\\d\\d\\";
constexpr std::string_view kMascara7 =
    "([a-zA-Z0-9_\\-\\.]+)@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.)|(([a-zA-Z0-9\\-]+\\.)+))"
    "([a-zA-Z]{2,4}|[0-9]{1,3})";
constexpr std::string_view kMascara8 = "(([A-Z]|[a-z]) | \\d){3}";
// Digits without an upper limit. The star also lets an empty value match, so this mask alone does
// not make a field mandatory.
constexpr std::string_view kMascara9 = "(\\d)*";
constexpr std::string_view kMascaraData =
    "([012]?[1-9] | [123]0 |31) /(0?[1-9] | 1[012])/ ([123][0-9])? [0-9][0-9]";
// One to ten digits, then optionally a comma with up to two decimals: 1500,50 fits, 1.500,50 does
// not. Because no thousands point gets through, valorParaGravar only has to turn the comma into a
// point for the fields that use this mask.
constexpr std::string_view kMascaraValor = "\\d{1,10}([,]\\d{0,2}){0,1}";
// One digit, a point and three digits, as in 5.353. It serves nCFOP, whose point is dropped on
// saving, giving 5353.
constexpr std::string_view kMascara12 = "\\d\\.\\d\\d\\d";
constexpr std::string_view kMascara13 = "\\d{8} | ISENTO ";
constexpr std::string_view kMascara14 = "\\d\\d\\d\\d\\d\\d\\d\\d\\d\\d\\d\\d";
// The CPF with its punctuation, 000.000.000-00; what is stored are the eleven digits.
constexpr std::string_view kMascara15 = "\\d\\d\\d\\.\\d\\d\\d\\.\\d\\d\\d\\-\\d\\d";

// The 26 states and the DF, in the order the editor offers them. The entry that estados()
// preselects has to stay in this list.
const std::vector<std::string_view> kEstados = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "GO", "ES", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SP", "SC", "SE", "TO"};
// The order is data, not presentation: valorParaGravar stores the position of the chosen text, and
// that position equals the number the text starts with. Inserting or moving an entry would change
// the code that is stored for the ones after it.
const std::vector<std::string_view> kUnidadesMedida = {"00 - M3",      "01 - KG",     "02 - TON",
                                                       "03 - UNIDADE", "04 - LITROS", "05 - MMBTU"};

EditorValor mascara(std::string_view texto) {
    return {TipoEditor::Mascara, texto, {}, {}};
}
// The options come by value, so passing kEstados or kUnidadesMedida copies the vector and leaves
// the shared one intact. The elements are views, so the texts behind them must outlive the
// catalogue, as string literals do.
EditorValor lista(std::vector<std::string_view> opcoes, std::string_view preSelecionado = {}) {
    return {TipoEditor::Lista, {}, std::move(opcoes), preSelecionado};
}
// One place for the state list and its initial choice, so that the addresses, the vehicle and its
// owner offer the same thing.
EditorValor estados() {
    return lista(kEstados, "MG");
}
// For fields that get neither a mask nor a list; the editor stays at the defaults of its type.
const EditorValor kLivre{};
// The options stay empty here because the cities are not fixed: cidadesDosClientes reads them from
// the clients' table.
const EditorValor kCidades{TipoEditor::ListaCidades, {}, {}, {}};

// The three fields shared by the five parties (payer, issuer, sender, dispatcher and recipient).
// Each call builds a new vector, so a group that needs one more field can add it without touching
// the others.
std::vector<CampoCorrecao> camposDeParte() {
    return {{"xNome", "Razão Social ou Nome", kLivre},
            {"xFant", "Nome Fantasia", kLivre},
            {"fone", "Telefone", mascara(kMascara2)}};
}

// The address fields shared by the same five parties. A change here shows in their five address
// groups at once.
std::vector<CampoCorrecao> camposDeEndereco() {
    return {{"xLgr", "Logradouro", mascara(kMascara3)},
            {"nro", "Número", mascara(kMascara4)},
            {"xCpl", "Complemento", mascara(kMascara3)},
            {"xBairro", "Bairro", kLivre},
            {"xMun", "Nome do  município", kCidades},
            {"cep", "C.E.P.", mascara(kMascara5)},
            {"uf", "U.F.", estados()},
            {"cPais", "Código do país", mascara(kMascara6)},
            {"xPais", "Nome do país", mascara(kMascara3)},
            {"email", "Email", mascara(kMascara7)},
            {"cMun", "Código do município", mascara(kMascara1)}};
}

// Field codes repeat between groups, sometimes with another editor: RNTRC has its own mask in
// "rodo" and plain digits in "prop", and tpProp offers different lists in "veic" and "prop". A
// code therefore identifies a field only together with its group. valorParaGravar looks at the
// code alone, so a new field that reuses a code listed there also gets its conversion.
std::vector<GrupoCorrecao> montarGrupos() {
    // Editors used by several groups are built once and copied into the fields below, which keeps
    // amounts, dates and numbers uniform.
    const EditorValor valor = mascara(kMascaraValor);
    const EditorValor data = mascara(kMascaraData);
    const EditorValor digitos = mascara(kMascara9);
    return {
        {"ide",
         "Identificação do CT-e",
         {{"cMunEnv", "Código do município onde o documento foi transmitido", mascara(kMascara1)},
          {"xMunEnv", "Nome do município onde o documento foi transmitido", kCidades},
          {"CFOP", "Código Fiscal de Operações e Prestações", kLivre},
          {"natOp", "Natureza da Operação", kLivre}}},
        {"Toma4", "Tomador do serviço do CTe", camposDeParte()},
        {"enderToma", "Endereco do Tomador do Serviço", camposDeEndereco()},
        {"Emit", "Identificação do Emitente do CT-e", camposDeParte()},
        {"EnderEmit", "Endereço do Emitente", camposDeEndereco()},
        {"Rem", "Informações do Remetente das mercadorias", camposDeParte()},
        {"enderReme", "Endereço do Remetente", camposDeEndereco()},
        {"Exped", "Informações do Expedidor da Carga", camposDeParte()},
        {"enderExped", "Endereço do Expedidor", camposDeEndereco()},
        {"Dest", "Informações do Destinatário do CT-e", camposDeParte()},
        {"EnderDest", "Endereço do Destinátario", camposDeEndereco()},
        {"infNF",
         "Informação da Nota Fiscal Manual",
         {{"mod", "Modelo da Nota Fiscal",
           lista({"55 - Nota Fiscal Eletrônica", "01 - Nota Fiscal 01 e 01A",
                  "04 - Nota Fiscal Produtor"})},
          {"serie", "Série da Nota Fiscal", mascara(kMascara8)},
          {"nDoc", "Número da Nota Fiscal", digitos},
          {"dEmi", "Data de Emissão", data},
          {"vBC", "Base de Cálculo do ICMS", valor},
          {"vICMS", "Valor Total do ICMS", valor},
          {"vBCST", "Valor da Base de Cálculo do ICMS ST", valor},
          {"vST", "Valor Total do ICMS ST", valor},
          {"vProd", "Valor Total dos Produtos", valor},
          {"vNF", "Valor Total da NF", valor},
          {"nCFOP", "CFOP Predominante na Nota Fiscal", mascara(kMascara12)},
          {"nPeso", "Peso total em Kg", digitos},
          {"PIN", "PIN SUFRAMA", digitos}}},
        {"infNFe", "Informação da Nota Fiscal Eletrônica", {{"PIN", "PIN SUFRAMA", digitos}}},
        {"seg",
         "Informações de Seguro da Carga",
         {{"xSeg", "Nome da Seguradora", kLivre},
          {"respSeg", "Responsável pelo seguro",
           lista({"0 - Remetente", "1 - Expedidor", "2 - Recebedor", "3 - Destinatário",
                  "4 - Emitente do CT-e"})},
          {"nApol", "Número da Apólice", kLivre},
          {"nAver", "Número da Averbação", kLivre},
          {"vCarga", "Valor total da carga", valor}}},
        {"fat",
         "Dados da fatura",
         {{"nFat", "Número da fatura", digitos},
          {"vOrig", "Valor original da fatura", valor},
          {"vDesc", "Valor do desconto da fatura", valor},
          {"vLiq", "Valor líquido da fatura", valor}}},
        {"dup",
         "Dados das duplicatas",
         {{"nDup", "Número da duplicata", kLivre},
          {"dVenc", "Data de vencimento da duplicata", data},
          {"vDup", "Valor da duplicata", valor}}},
        {"rodo",
         "Informações do modal Rodoviário",
         {{"RNTRC", "Registro Nacional de Transportadores Rodoviários de Carga",
           mascara(kMascara13)},
          {"dPrev", "Data prevista para entrega da carga no Recebedor", data},
          {"lota", "Indicador de Lotação", lista({"0 - Não", "1 - Sim"})},
          {"CIOT", "CIOT-Código Identificador da Operação de Transporte", mascara(kMascara14)}}},
        // RENAVAM, tare and capacities are numbers in the CT-e: digits, not letters.
        {"veic",
         "Dados dos Veículos",
         {{"RENAVAM", "RENAVAM do veículo", digitos},
          {"placa", "Placa do veículo", kLivre},
          {"tara", "Tara em KG", digitos},
          {"capKG", "Capacidade em KG", digitos},
          {"capM3", "Capacidade em M3", digitos},
          {"tpProp", "Tipo de Propriedade de veículo", lista({"P - Próprio", "T - Terceiro"})},
          {"tpVeic", "Tipo de veículo", lista({"0 - Tração", "1 - Reboque"})},
          {"tpRod", "Tipo de Rodado",
           lista({"00 - Não aplicável", "01 - Truck", "02 - Toco", "03 - Cavalo Mecânico",
                  "04 - VAN", "05 - Porta Container", "Sider"})},
          {"tpCar", "Tipo de Carroceria",
           lista({"00 - não aplicável", "01 - Aberta", "02 - Fechada/Baú", "03 - Granelera",
                  "04 - Porta Container", "05 - Sider"})},
          {"UF", "UF em que veículo está licenciado", estados()}}},
        {"prop",
         "Proprietários do Veículo",
         {{"CNPJCPF", "Número do CPF ou CNPJ", digitos},
          {"RNTRC", "Registro Nacional dos Transportadores Rodoviários de Carga", digitos},
          {"xNome", "Razão Social ou Nome do proprietário", kLivre},
          {"IE", "Inscrição Estadual", digitos},
          {"UF", "UF", estados()},
          {"tpProp", "Tipo Proprietário",
           lista({"0 - TAC Agregrado", "1 - TAC Independente", "2 - Outros"})}}},
        {"moto",
         "Informações do(s) Motorista(s)",
         {{"xNome", "Nome do Motorista", mascara(kMascara3)},
          {"CPF", "CPF do Motorista", mascara(kMascara15)}}},
        {"infCarga",
         "Informações da Carga do CT-e",
         {{"vCarga", "Valor total da carga", kLivre}, {"proPred", "Produto predominante", kLivre}}},
        {"compl", "Dados Complementares do CT-e", {{"xObs", "Observações Gerais", kLivre}}},
        {"infQ",
         "Informações de Quantidade da Carga do CT-e",
         {{"cUnid", "Código da Unidade de Medida", lista(kUnidadesMedida)},
          {"tpMed", "Tipo da Medida", mascara(kMascara3)},
          {"qCarga", "Quantidade", digitos}}},
    };
}

// Treats `retirar` as a set of single characters, not as a sequence: with ".-" each point and each
// hyphen goes, wherever it stands. The order of the remaining characters is kept.
std::string semCaracteres(std::string_view texto, std::string_view retirar) {
    std::string resultado;
    for (const char c : texto) {
        if (retirar.find(c) == std::string_view::npos) {
            resultado += c;
        }
    }
    return resultado;
}

// The comparison is exact and distinguishes capitals, which is why a name written in two ways has
// to be listed twice.
bool umDe(std::string_view campo, std::initializer_list<std::string_view> nomes) {
    return std::find(nomes.begin(), nomes.end(), campo) != nomes.end();
}

}  // namespace

const std::vector<GrupoCorrecao>& gruposCorrecao() {
    // Built on the first call and kept until the program ends, so callers may hold references to
    // groups and fields. The language guarantees a single construction even when threads arrive
    // together.
    static const std::vector<GrupoCorrecao> grupos = montarGrupos();
    return grupos;
}

// Chooses the conversion by the field's code; a field named in none of the branches is stored
// exactly as typed. The result is always a new string, independent of the buffer behind
// `digitado`.
std::string valorParaGravar(const CampoCorrecao& campo, std::string_view digitado) {
    // `valor` here is the field's code in the layout, such as "fone"; what the user entered is
    // `digitado`.
    const std::string_view nome = campo.valor;
    if (nome == "fone") {
        return semCaracteres(digitado, "()-");
    }
    // The driver's CPF is named in capitals in its group: its punctuation goes all the same.
    if (umDe(nome, {"cep", "cpf", "CPF", "nCFOP"})) {
        return semCaracteres(digitado, ".-");
    }
    // The layout wants a decimal point where the user types a comma: 1500,50 becomes 1500.50. The
    // test goes by code only, so vCarga is converted both in "seg" and in "infCarga".
    if (umDe(nome, {"vLiq", "vDesc", "vOrig", "vCarga", "vDup", "vICMS", "vBC", "vBCST", "vNF",
                    "vProd", "vST"})) {
        std::string valor(digitado);
        std::replace(valor.begin(), valor.end(), ',', '.');
        return valor;
    }
    if (nome == "cUnid") {
        const auto& opcoes = campo.editor.opcoes;
        // The whole text must match an option. "02 - TON" is found at position 2 and stored as
        // "2", without the leading zero of its label; a text outside the list falls through and is
        // returned unchanged.
        const auto posicao = std::find(opcoes.begin(), opcoes.end(), digitado);
        if (posicao != opcoes.end()) {
            return std::to_string(posicao - opcoes.begin());
        }
    }
    return std::string(digitado);
}

}  // namespace operations
