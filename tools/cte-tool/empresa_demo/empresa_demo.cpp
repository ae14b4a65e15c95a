// The demo road carrier: parties, vehicles and one bill of lading per build variant.
#include "cte-tool/empresa_demo/empresa_demo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "cte-tool/empresa_demo/documentos_fiscais.h"
#include "platform/date_time.h"

namespace demo {

namespace {

// Makes the rows of a fictitious road carrier's tables, the same ones for the same requested size.
// The constructor runs one builder for each fixed table and keeps the results in fixas_, then
// settles how many bills and clients there will be. quantidade reports those totals, and percorre
// hands the fixed rows to a callback, followed by generated ones for SICRTC and CLIENTES.
// Generated rows are made while they are walked, so a large size costs little memory. The fixed
// rows cite one another by client code, plate, bill number and access key, so a change in one
// builder often needs a matching change in another.
constexpr std::size_t kClientesFixos = 12;
// Serves two limits: the constructor refuses more clients than this, and generated bills move to
// the next series after this many numbers.
constexpr std::int64_t kMaiorNumero = 999999;  // CODIGO_CRT and CODIGO_CLI hold 6 digits
// Root of the carrier's own CNPJ. It enters the company row, the owned vehicles, the bills and the
// key of bill 000110 through cnpjEmitente, so changing it here changes them together.
constexpr std::uint32_t kRaizEmitente = 23456789;
constexpr std::uint32_t kRaizParceiro = 61234570;  // the partner carrier of 000106/000107
// Generated parties take CNPJ roots from here on, clear of every fixed one.
constexpr std::uint32_t kRaizGerados = 20000000;
// Changing the seed changes the generated parties and bills, but none of the fixed rows.
constexpr std::uint64_t kSemente = 0x5eed2026;

Value texto(std::string valor) {
    return valor;
}
// Taking a double parameter turns a whole-number argument into a double before the Value is made,
// so an amount does not become an integer by accident. inteiro does the opposite job for counts.
Value decimal(double valor) {
    return valor;
}
Value inteiro(std::int64_t valor) {
    return valor;
}
Value data(int ano, int mes, int dia) {
    return Date{ano, mes, dia};
}

// The date `dias` days before `referencia`.
Date diasAntes(const Date& referencia, int dias) {
    // Subtracting whole days from the encoded date leaves month and year borders to the platform
    // functions. For example, 11 days before 2026-12-11 gives 2026-11-30.
    const platform::TDateTime base =
        platform::encodeDateTime({referencia.year, referencia.month, referencia.day});
    const platform::DateTimeParts partes = platform::decodeDateTime(base - dias);
    return {partes.year, partes.month, partes.day};
}

// Rounds to two decimals, with halves going away from zero. For example, 118.752 becomes 11875.2,
// then 11875, then 118.75. The result is still a binary double, so it is the nearest value to
// those cents and not an exact decimal.
double centavos(double valor) {
    return std::round(valor * 100.0) / 100.0;
}

// Random but repeatable: the n-th value of a stream depends only on the seed and n, so any
// row can be made on its own.
std::uint64_t sorteio(std::uint64_t n) {
    // These are the steps of the SplitMix64 generator, with the state computed directly from n
    // instead of carried from call to call. Unsigned arithmetic wraps modulo 2^64, which the
    // method relies on. Using n + 1 keeps n = 0 from returning a mix of the bare seed.
    std::uint64_t z = kSemente + (n + 1) * 0x9e3779b97f4a7c15ULL;
    // A multiplication carries changes only towards the higher bits, so each shift and xor first
    // folds the high bits down. Callers take remainders and shifted pieces of the result, and
    // therefore need both ends well mixed.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Pads to six digits but does not cut: 101 gives "000101", while 1000000 would give seven
// characters. Callers have to keep the number between 0 and 999999.
std::string codigo6(std::int64_t numero) {
    return fmt::format("{:06}", numero);
}

// One row feeds both the postal code table and the addresses of the clients, so prefix, state and
// city name agree between them. Clients refer to a city by its position in kMunicipios: inserting
// one in the middle moves fixed clients to another city, and even adding one at the end changes
// which city the generated clients draw.
struct Municipio {
    const char* cep;  // five-digit prefix
    const char* uf;
    const char* codigoIbge;
    const char* nome;
};

// The cities the demo uses, with their IBGE municipality codes.
constexpr Municipio kMunicipios[] = {
    {"01310", "SP", "3550308", "São Paulo"},      {"13010", "SP", "3509502", "Campinas"},
    {"80010", "PR", "4106902", "Curitiba"},       {"90010", "RS", "4314902", "Porto Alegre"},
    {"30110", "MG", "3106200", "Belo Horizonte"}, {"20010", "RJ", "3304557", "Rio de Janeiro"},
    {"89201", "SC", "4209102", "Joinville"},      {"74003", "GO", "5208707", "Goiânia"},
    {"11010", "SP", "3548500", "Santos"},         {"14010", "SP", "3543402", "Ribeirão Preto"},
    {"40010", "BA", "2927408", "Salvador"},       {"50010", "PE", "2611606", "Recife"},
};

// Input for linhaCliente, used by fixed and generated clients alike. The const char* members own
// nothing, so the text they point to must live until the row has been built. Of cnpj and cpf one
// is filled and the other stays empty.
struct Cliente {
    const char* nome;
    const char* fantasia;
    const char* endereco;
    const char* numero;
    const char* bairro;
    std::size_t municipio;  // into kMunicipios
    // Last three digits of the postal code, joined to the city's prefix. It is empty for the
    // foreign party, whose whole code is replaced afterwards.
    const char* cepSufixo;
    std::string cnpj;
    std::string cpf;
    const char* inscricao;
    const char* fone;
    const char* email;
    // The fixed rows use "1" for the domestic companies, "2" for the individual with a CPF and "9"
    // for the foreign party. Generated companies take "1".
    const char* contribuinte;
};

Linha linhaCliente(const TabelaHost& tabela, std::int64_t codigo, const Cliente& cliente) {
    // The index is not checked, so it must be below the size of kMunicipios. City, state and
    // postal prefix come from this one entry: index 0 with suffix "200" gives "01310-200", São
    // Paulo, SP. The country is the same for each row built here, and the foreign party has it
    // replaced later.
    const Municipio& municipio = kMunicipios[cliente.municipio];
    return MontaLinha(tabela)
        .com("CODIGO_CLI", codigo6(codigo))
        .com("NOME_CLI", cliente.nome)
        .com("FANT_CLI", cliente.fantasia)
        .com("END_CLI", cliente.endereco)
        .com("NRO_CLI", cliente.numero)
        .com("BAIRRO_CLI", cliente.bairro)
        .com("CIDADE_CLI", municipio.nome)
        .com("CEP_CLI", fmt::format("{}-{}", municipio.cep, cliente.cepSufixo))
        .com("ESTADO_CLI", municipio.uf)
        .com("PAIS_CLI", "1058")
        .com("CGC_CLI", cliente.cnpj)
        .com("CPF_CLI", cliente.cpf)
        .com("INSEST_CLI", cliente.inscricao)
        .com("FONE_CLI", cliente.fone)
        .com("EMAIL", cliente.email)
        .com("CONTRIB", cliente.contribuinte)
        .linha();
}

std::vector<Linha> clientesFixos(const TabelaHost& tabela) {
    // The position in this list decides the client code, and the bills cite those codes as plain
    // text: the sixth entry is "000006". Add new clients at the end and raise kClientesFixos with
    // them, otherwise generated codes would start on one already taken. The root of the first
    // entry, 43215678, also appears in the NF-e keys of the bills, because client 000001 is their
    // sender and issues those invoices.
    const Cliente clientes[] = {
        {"INDÚSTRIA METALÚRGICA PAULISTA LTDA", "METALPAULISTA", "AV PAULISTA", "1578",
         "BELA VISTA", 0, "200", cnpjComDigitos(43215678), "", "110042490114", "1132874500",
         "fiscal@metalpaulista.com.br", "1"},
        {"COMERCIAL DE ALIMENTOS ARAUCÁRIA LTDA", "ARAUCÁRIA ALIMENTOS", "RUA XV DE NOVEMBRO",
         "700", "CENTRO", 2, "010", cnpjComDigitos(51987234), "", "9015482310", "4130224411",
         "nfe@araucariaalimentos.com.br", "1"},
        {"DISTRIBUIDORA GAÚCHA DE BEBIDAS S/A", "GAÚCHA BEBIDAS", "AV BORGES DE MEDEIROS", "2035",
         "CENTRO HISTÓRICO", 3, "001", cnpjComDigitos(60318842), "", "0962214507", "5132251188",
         "recebimento@gauchabebidas.com.br", "1"},
        {"MARIA APARECIDA DOS SANTOS", "", "RUA DA BAHIA", "1148", "CENTRO", 4, "912", "",
         cpfComDigitos(278451963), "", "31988124577", "maria.aparecida.santos@gmail.com", "2"},
        {"ATACADÃO CARIOCA DE MATERIAIS LTDA", "ATACADÃO CARIOCA", "AV RIO BRANCO", "156", "CENTRO",
         5, "003", cnpjComDigitos(33487120), "", "86512437", "2122634090",
         "fiscal.recebimento@atacadaocarioca.com.br", "1"},
        {"AUTOPEÇAS JOINVILLE LTDA", "JOINVILLE PEÇAS", "RUA DO PRÍNCIPE", "330", "CENTRO", 6,
         "140", cnpjComDigitos(79456123), "", "254871236", "4734335566",
         "compras@joinvillepecas.com.br", "1"},
        {"AGROPECUÁRIA CERRADO GOIANO LTDA", "CERRADO GOIANO", "AV GOIÁS", "910", "SETOR CENTRAL",
         7, "010", cnpjComDigitos(1789456), "", "104587412", "6232241870",
         "logistica@cerradogoiano.com.br", "1"},
        {"RODOVIÁRIO BANDEIRANTES TRANSPORTES LTDA", "RODOBAND", "AV JOHN BOYD DUNLOP", "3900",
         "JARDIM IPAUSSURAMA", 1, "250", cnpjComDigitos(kRaizParceiro), "", "244581332110",
         "1932268800", "cte@rodoband.com.br", "1"},
        {"IMPORTADORA DEL PLATA S.A.", "DEL PLATA", "AV CORRIENTES", "1234", "SAN NICOLÁS", 0, "",
         std::string(14, '0'), "", "", "541143215678", "compras@delplata.com.ar", "9"},
        {"CONSTRUTORA BAÍA DE TODOS OS SANTOS LTDA", "CONSTRUTORA BTS", "AV SETE DE SETEMBRO",
         "1420", "DOIS DE JULHO", 10, "060", cnpjComDigitos(15224781), "", "087451236",
         "7133216655", "suprimentos@construtorabts.com.br", "1"},
        {"MERCANTIL NORDESTE DE ELETROS LTDA", "NORDESTE ELETROS", "AV GUARARAPES", "250",
         "SANTO ANTÔNIO", 11, "000", cnpjComDigitos(10569874), "", "032154789", "8132247711",
         "fiscal@nordesteeletros.com.br", "1"},
        {"COOPERATIVA AGRÍCOLA DE RIBEIRÃO PRETO", "COOPERRIBEIRÃO", "AV JERÔNIMO GONÇALVES", "540",
         "CENTRO", 9, "070", cnpjComDigitos(55789123), "", "582314567118", "1636104400",
         "expedicao@cooperribeirao.coop.br", "1"},
    };
    std::vector<Linha> linhas;
    std::int64_t codigo = 0;
    // The code is incremented before use, so the first client gets 000001 and the client at index
    // i gets code i + 1.
    for (const Cliente& cliente : clientes) {
        linhas.push_back(linhaCliente(tabela, ++codigo, cliente));
    }
    // The foreign party: a CNPJ of zeros (a company not established in Brazil), the host's
    // "abroad" postal code and a country.
    Linha& estrangeiro = linhas[8];
    // linhaCliente has already filled this row with São Paulo data, because the entry needs some
    // valid city index; these lines replace it. Index 8 is code 000009, which bill 000109 cites as
    // its receiver and which percorreConhecimentosGerados skips when it draws domestic parties.
    // Moving this client means changing those places too.
    estrangeiro[indiceColuna(tabela, "CEP_CLI")] = texto("99999-999");
    estrangeiro[indiceColuna(tabela, "CIDADE_CLI")] = texto("BUENOS AIRES");
    estrangeiro[indiceColuna(tabela, "ESTADO_CLI")] = texto("EX");
    estrangeiro[indiceColuna(tabela, "PAIS_CLI")] = texto("0639");
    estrangeiro[indiceColuna(tabela, "EMAIL2")] = texto("logistica@delplata.com.ar");
    return linhas;
}

// Root 23456789 with the default branch 1, so the digits start with 234567890001 and end with the
// two check digits.
std::string cnpjEmitente() {
    return cnpjComDigitos(kRaizEmitente);
}

std::vector<Linha> dadosSistema(const TabelaHost& tabela) {
    // A single row describes the carrier itself. Its state registration, RNTRC, TAF and NREST
    // values are repeated as literals in transportadores for the company's own vehicles, so edit
    // both places together.
    return {MontaLinha(tabela)
                .com("CGC", cnpjEmitente())
                .com("INSEST", "244123456119")
                .com("EMPRESA", "TRANSPORTES SERRA AZUL LTDA")
                .com("N_FANTASIA", "SERRA AZUL CARGAS")
                .com("RNTRC", "45871236")
                .com("TELEFONE", "1932514400")
                .com("CEP", "13010-100")
                .com("ENDERECO", "RUA BARÃO DE JAGUARA")
                .com("NUMERO", "1481")
                .com("COMPL", "GALPÃO 3")
                .com("BAIRRO", "CENTRO")
                .com("CIDADE", "Campinas")
                .com("UF", "SP")
                .com("TP_EMPRESA", "3")
                .com("EMAIL", "cte@serraazulcargas.com.br")
                .com("CFG_CTE", "H")
                .com("TAF_EMP", "350012345678")
                .com("NREST_EMP", "3500000000000000000012345")
                .com("CFG_MDFE", "S")
                .com("SERIE_CRT", "001")
                .linha()};
}

std::vector<Linha> cep(const TabelaHost& tabela) {
    std::vector<Linha> linhas;
    // One row for each city that a domestic client can live in, with the same five-digit prefix
    // that starts the client's postal code. A lookup by the prefix of "01310-200" therefore finds
    // São Paulo and its IBGE code.
    for (const Municipio& municipio : kMunicipios) {
        linhas.push_back(MontaLinha(tabela)
                             .com("COCEP", municipio.cep)
                             .com("ESTADO", municipio.uf)
                             .com("COMUNICIPI", municipio.codigoIbge)
                             .com("NOMUNICIPI", municipio.nome)
                             .linha());
    }
    return linhas;
}

std::vector<Linha> impostos(const TabelaHost& tabela) {
    return {MontaLinha(tabela).com("CODIGO", "0101010").com("ALIQNAC", decimal(9.85)).linha(),
            MontaLinha(tabela).com("CODIGO", "1050113").com("ALIQNAC", decimal(12.45)).linha()};
}

// A vehicle and its owner. Bills repeat the plate and the RENAVAM as text instead of deriving them
// from here, so a changed plate must also be changed in conhecimentoNormal or in the variant that
// uses it.
struct Veiculo {
    const char* codigo;
    const char* nome;
    const char* placa;
    const char* renavam;
    std::string proprietario;  // CNPJ or CPF
    const char* unidade;       // "1" traction, "2" trailer
    const char* rodado;
    const char* carroceria;
    // Declared as std::int64_t so they pass to inteiro without conversion. The volume is 0 for
    // vehicles 000001 and 000006.
    std::int64_t tara, capacidadeKg, capacidadeM3, eixos;
};

std::vector<Linha> transportadores(const TabelaHost& tabela) {
    const Veiculo veiculos[] = {
        {"000001", "TRANSPORTES SERRA AZUL LTDA", "BRA-2E19", "00987654321", cnpjEmitente(), "1",
         "03", "00", 8700, 33000, 0, 3},
        {"000002", "TRANSPORTES SERRA AZUL LTDA", "DEF-4G56", "01122334455", cnpjEmitente(), "2",
         "00", "02", 7200, 30000, 95, 3},
        {"000003", "TRANSPORTES SERRA AZUL LTDA", "GHI-7J89", "01234509876", cnpjEmitente(), "2",
         "00", "02", 6900, 30000, 95, 2},
        {"000004", "JOÃO BATISTA FERREIRA", "JKL-0M12", "00456789123", cpfComDigitos(193847562),
         "1", "02", "02", 6100, 14000, 48, 2},
        {"000005", "TRANSPORTES SERRA AZUL LTDA", "MNO-3P45", "01345678901", cnpjEmitente(), "2",
         "00", "03", 5400, 25000, 60, 2},
        {"000006", "TRANSPORTES SERRA AZUL LTDA", "ONI-8B21", "01456789012", cnpjEmitente(), "1",
         "01", "00", 13200, 4000, 0, 3},
    };
    std::vector<Linha> linhas;
    for (const Veiculo& veiculo : veiculos) {
        // Comparing the owner's number with the carrier's CNPJ picks the registrations. Vehicle
        // 000004 belongs to an individual whose 11-digit CPF cannot equal a 14-digit CNPJ, so it
        // gets an empty state registration and a different RNTRC.
        const bool proprio = veiculo.proprietario == cnpjEmitente();
        linhas.push_back(MontaLinha(tabela)
                             .com("CODIGO_TRA", veiculo.codigo)
                             .com("NOME_TRA", veiculo.nome)
                             .com("ESTADO_TRA", "SP")
                             .com("INSC_TRA", proprio ? "244123456119" : "")
                             .com("RNTRC", proprio ? "45871236" : "51234987")
                             .com("TAF_TRA", "350012345678")
                             .com("NREST_TRA", "3500000000000000000012345")
                             .com("TARA_VEI", inteiro(veiculo.tara))
                             .com("CAPKG_VEI", inteiro(veiculo.capacidadeKg))
                             .com("CAPM3_VEI", inteiro(veiculo.capacidadeM3))
                             .com("TP_UN_TRA", veiculo.unidade)
                             .com("TP_RODADO", veiculo.rodado)
                             .com("TP_CARROC", veiculo.carroceria)
                             .com("NO_EIXOS", inteiro(veiculo.eixos))
                             .com("PLACA_TRA", veiculo.placa)
                             .com("RENAVAM", veiculo.renavam)
                             .com("CGC_TRA", veiculo.proprietario)
                             .linha());
    }
    return linhas;
}

std::vector<Linha> observacoes(const TabelaHost& tabela) {
    // Bills cite these codes in COD_OBS1 and COD_OBS2: "001" comes with the basic bill, 000102
    // adds "002" and 000111 adds "003".
    return {MontaLinha(tabela)
                .com("CODIGO_OBS", "001")
                .com("DESC_OBS", "MERCADORIA CONFERIDA NO ATO DO CARREGAMENTO.")
                .linha(),
            MontaLinha(tabela)
                .com("CODIGO_OBS", "002")
                .com("DESC_OBS", "ENTREGA SOMENTE EM HORÁRIO COMERCIAL, DE SEGUNDA A SEXTA.")
                .linha(),
            MontaLinha(tabela)
                .com("CODIGO_OBS", "003")
                .com("DESC_OBS", "CARGA FRÁGIL - NÃO EMPILHAR.")
                .linha()};
}

std::vector<Linha> condicoesPagamento(const TabelaHost& tabela) {
    // Bill 000102 uses condition "002", whose three instalments must match the number of entries
    // in kParcelas.
    return {MontaLinha(tabela)
                .com("CODIGO_CPG", "001")
                .com("NOME_CPG", "À VISTA")
                .com("PARC_CPG", inteiro(1))
                .linha(),
            MontaLinha(tabela)
                .com("CODIGO_CPG", "002")
                .com("NOME_CPG", "30/60/90 DIAS")
                .com("PARC_CPG", inteiro(3))
                .linha(),
            MontaLinha(tabela)
                .com("CODIGO_CPG", "003")
                .com("NOME_CPG", "28 DIAS")
                .com("PARC_CPG", inteiro(1))
                .linha()};
}

std::vector<Linha> tiposMovimento(const TabelaHost& tabela) {
    // The codes are what the bills put in TIPO_MOV: "001" by default, "002" in 000104, "003" in
    // 000106 and 000114, "004" in 000107 and "005" in 000108.
    const std::pair<const char*, const char*> tipos[] = {{"001", "FRETE NORMAL"},
                                                         {"002", "COMPLEMENTO DE FRETE"},
                                                         {"003", "SUBCONTRATAÇÃO"},
                                                         {"004", "REDESPACHO"},
                                                         {"005", "TRANSPORTE DE PASSAGEIROS"}};
    std::vector<Linha> linhas;
    for (const auto& [codigo, descricao] : tipos) {
        linhas.push_back(
            MontaLinha(tabela).com("CODIGO_TM", codigo).com("DESC_TM", descricao).linha());
    }
    return linhas;
}

// The authorised bill 000110: its key is referenced by the complement and the registration.
constexpr int kCodigoNumericoAutorizado = 48213907;
std::string chaveAutorizado() {
    // The inputs are constants, so each call yields the same key and the rows that quote it agree.
    // Month, series and number must stay equal to those of bill 000110, since they are part of the
    // key. The emission type is left at its default of 1.
    return chaveAcesso({.modelo = 57,
                        .codigoUF = 35,
                        .ano = 2026,
                        .mes = 12,
                        .cnpjEmitente = cnpjEmitente(),
                        .serie = 1,
                        .numero = 110,
                        .codigoNumerico = kCodigoNumericoAutorizado});
}

// A normal bill from São Paulo to Curitiba with a paper invoice; the variants change it.
MontaLinha conhecimentoNormal(const TabelaHost& tabela, int numero) {
    // Returns the builder and not the finished row, so a variant can go on calling com and replace
    // columns set here before it asks for linha(). A variant has to blank or zero what does not
    // apply to it, because anything it leaves alone keeps the value from this bill.
    MontaLinha linha(tabela);
    // The amounts depend on each other. Freight 850.00 plus 320.00, 45.60, 12.50 and 8.90 makes
    // the total of 1237.00, which is also the tax base, and 12% of it is 148.44. The delivery date
    // is likewise the bill date plus PRAZO: 11 + 4 gives day 15. SEG_AVERB ends in the bill number
    // padded to five digits, so bill 101 ends in 00101.
    linha.com("CODIGO_CRT", codigo6(numero))
        .com("SERIE_CRT", "001")
        .com("DATA_CRT", data(2026, 12, 11))
        .com("HORA_CRT", "08:15:00")
        .com("HORA_GER", "08:20:31")
        .com("TIPO_EMIS", "1")
        .com("MOD_FRE", "57")
        .com("CTE_CONTIG", "N")
        .com("CTE_SAI", "N")
        .com("CDFIS_CRT", "6.353")
        .com("TIPO_MOV", "001")
        .com("TIPOSERV", "0")
        .com("TIPO_DOC", "1")
        .com("REMETENTE", "000001")
        .com("DESTINATA", "000002")
        .com("FAT_CONS", "R")
        .com("VR_FRETE", decimal(850.00))
        .com("FRETE_PESO", decimal(320.00))
        .com("PEDAGIO", decimal(45.60))
        .com("SEC_CAT", decimal(12.50))
        .com("DESPACHO", decimal(8.90))
        .com("VR_PRESTA", decimal(1237.00))
        .com("FRETE_CRT", inteiro(1))
        .com("TP_FRE_VR", "1")
        .com("VALOR", decimal(18750.00))
        .com("BASE_ICMS", decimal(1237.00))
        .com("ALIQ_ICMS", decimal(12.00))
        .com("VR_ICMS", decimal(148.44))
        .com("CST_ICMS", "00")
        .com("CONS_FIN", "N")
        .com("COD_PAG", "001")
        .com("COD_OBS1", "001")
        .com("NAT_CARGA", "PEÇAS E COMPONENTES METÁLICOS")
        .com("QTDE", inteiro(12))
        .com("ESPECIE", "CAIXAS")
        .com("MARCA", "METALPAULISTA")
        .com("PESO", decimal(1480.5))
        .com("NFISCAL", "45872")
        .com("SERIE_NF", "1")
        .com("MODELO_NF", "01")
        .com("VLPROD_NF", decimal(18750.00))
        .com("DTEM_NF", data(2026, 12, 10))
        .com("CFOP_NF", "6.102")
        .com("PBRUTO_NF", decimal(1480.5))
        .com("PLIQ_NF", decimal(1432.0))
        .com("QTDVOL_NF", inteiro(12))
        .com("DT_P_ENT", data(2026, 12, 15))
        .com("PRAZO", inteiro(4))
        .com("COD_TRANS", "000001")
        .com("MOTORISTA", "JOSÉ CARLOS PEREIRA")
        .com("CPF_MOT", cpfComDigitos(318274650))
        .com("PLACA_TRA", "BRA-2E19")
        .com("UF_TRA", "SP")
        .com("RENAVAM", "00987654321")
        .com("CNPJ_TRA", cnpjEmitente())
        .com("LOTACAO", "N")
        .com("SEGURADORA", "PORTO SEGURO CIA DE SEGUROS")
        .com("SEG_APOL", "0553123456")
        .com("RESP_SEG", "4")
        .com("SEG_AVERB", fmt::format("05532026120{:05}", numero))
        .com("SEG_VCARGA", decimal(18750.00));
    return linha;
}

std::vector<Linha> conhecimentosFixos(const TabelaHost& tabela) {
    std::vector<Linha> linhas;
    // The basic bill unchanged. notasDoConhecimento gives it a second paper invoice.
    linhas.push_back(conhecimentoNormal(tabela, 101).linha());

    // Covered by an NF-e instead of a paper invoice. The number inside the key must equal NFISCAL,
    // and the key's CNPJ is that of sender 000001; model 55, state, date and series come from the
    // defaults of DadosChave. Payment condition "002" is what ties this bill to the three
    // instalments in faturas and parcelasDaNota.
    linhas.push_back(conhecimentoNormal(tabela, 102)
                         .com("DESTINATA", "000006")
                         .com("FAT_CONS", "D")
                         .com("COD_PAG", "002")
                         .com("COD_OBS2", "002")
                         .com("NFISCAL", "123456")
                         .com("MODELO_NF", "55")
                         .com("CHAVE_NFE", chaveAcesso({.cnpjEmitente = cnpjComDigitos(43215678),
                                                        .numero = 123456,
                                                        .codigoNumerico = 10203040}))
                         .linha());

    // Goods for an individual, covered by a document that is no invoice, hence the blank series
    // and CFOP. The tax base is reduced by 20%: 1237.00 × 0.20 = 247.40, leaving 989.60, and 12%
    // of that is 118.752, stored as 118.75.
    linhas.push_back(conhecimentoNormal(tabela, 103)
                         .com("DESTINATA", "000004")
                         .com("FAT_CONS", "R")
                         .com("CDFIS_CRT", "6.353")
                         .com("NFISCAL", "DCL-2291")
                         .com("SERIE_NF", "")
                         .com("MODELO_NF", "99")
                         .com("CFOP_NF", "")
                         .com("VALOR", decimal(4300.00))
                         .com("VLPROD_NF", decimal(4300.00))
                         .com("TP_PRE_ENT", "2")
                         .com("DT_E_PRO", data(2026, 12, 16))
                         .com("CST_ICMS", "20")
                         .com("REDBC_ICMS", decimal(20.00))
                         .com("VL_RED_BC", decimal(247.40))
                         .com("BASE_ICMS", decimal(989.60))
                         .com("VR_ICMS", decimal(118.75))
                         .com("OBS", "ENTREGAR NA PORTARIA DO EDIFÍCIO.")
                         .linha());

    // A complement to bill 000110, tied to it by the key in CTE_REF. The four other charges must
    // be set to zero explicitly, or the values of the basic bill would remain and no longer add up
    // to the total of 150.00. The tax is 12% of that, 18.00.
    linhas.push_back(conhecimentoNormal(tabela, 104)
                         .com("SITUAC_CTE", "T")
                         .com("CTE_REF", chaveAutorizado())
                         .com("TIPO_MOV", "002")
                         .com("VR_FRETE", decimal(150.00))
                         .com("FRETE_PESO", decimal(0.0))
                         .com("PEDAGIO", decimal(0.0))
                         .com("SEC_CAT", decimal(0.0))
                         .com("DESPACHO", decimal(0.0))
                         .com("VR_PRESTA", decimal(150.00))
                         .com("BASE_ICMS", decimal(150.00))
                         .com("VR_ICMS", decimal(18.00))
                         .com("OBS", "COMPLEMENTO DE FRETE REFERENTE AO CT-E 000110.")
                         .linha());

    // The contingency case: the flag and the emission type change together, since the basic bill
    // carries "N" and "1". It is also the fixed bill that names a consignee, client 000012.
    linhas.push_back(conhecimentoNormal(tabela, 105)
                         .com("CTE_CONTIG", "S")
                         .com("TIPO_EMIS", "5")
                         .com("HORA_CRT", "14:05:00")
                         .com("HORA_GER", "14:06:12")
                         .com("CONSIGNA", "000012")
                         .com("DESTINATA", "000003")
                         .linha());

    // Subcontracted by the partner carrier. EMIDOCANT points to client 000008, and the previous
    // CT-e key is built from kRaizParceiro, the root that client was given, so the issuer is the
    // same in both. The partner also pays, through FAT_CONS "O" together with TOMA_OUT.
    linhas.push_back(
        conhecimentoNormal(tabela, 106)
            .com("TIPOSERV", "1")
            .com("TIPO_MOV", "003")
            .com("EMIDOCANT", "000008")
            .com("CTE_REDESP", chaveAcesso({.modelo = 57,
                                            .cnpjEmitente = cnpjComDigitos(kRaizParceiro),
                                            .numero = 7841,
                                            .codigoNumerico = 33445566}))
            .com("DESTINATA", "000006")
            .com("FAT_CONS", "O")
            .com("TOMA_OUT", "000008")
            .linha());

    // Here the partner's previous document is described by number, series and date, where 000106
    // gives a key. Its date, 8 December, comes before the bill's own 11 December.
    linhas.push_back(conhecimentoNormal(tabela, 107)
                         .com("TIPOSERV", "2")
                         .com("TIPO_MOV", "004")
                         .com("EMIDOCANT", "000008")
                         .com("DOCANT_NUM", "0000058214")
                         .com("DOCANT_SER", "1")
                         .com("DOCANT_DT", data(2026, 12, 8))
                         .com("REDESPA", "000005")
                         .com("DESTINATA", "000010")
                         .com("FAT_CONS", "P")
                         .linha());

    // Passenger service, model 67. The invoice columns are blanked and the goods values zeroed
    // because the basic bill fills them. The total is the freight alone: 12% of 5800.00 is 696.00,
    // and the withheld amounts are 0.65%, 3%, 1.5% and 1% of the same base, which gives 37.70,
    // 174.00, 87.00 and 58.00. Plate and RENAVAM repeat those of vehicle 000006.
    linhas.push_back(conhecimentoNormal(tabela, 108)
                         .com("MOD_FRE", "67")
                         .com("TPSERV", "6")
                         .com("TIPO_MOV", "005")
                         .com("CDFIS_CRT", "6.357")
                         .com("CEP_ORIG", "13010-100")
                         .com("CEP_DEST", "80010-000")
                         .com("DESTINATA", "000012")
                         .com("CARAC_AD", "FRETAMENTO")
                         .com("CARAC_SER", "EXCURSÃO CAMPINAS-CURITIBA")
                         .com("NAT_CARGA", "FRETAMENTO DE PASSAGEIROS")
                         .com("QTDVOL_NF", inteiro(42))
                         .com("NFISCAL", "")
                         .com("SERIE_NF", "")
                         .com("MODELO_NF", "")
                         .com("CFOP_NF", "")
                         .com("VALOR", decimal(0.0))
                         .com("VLPROD_NF", decimal(0.0))
                         .com("TP_FRE_VR", "6")
                         .com("VR_FRETE", decimal(5800.00))
                         .com("FRETE_PESO", decimal(0.0))
                         .com("PEDAGIO", decimal(0.0))
                         .com("SEC_CAT", decimal(0.0))
                         .com("DESPACHO", decimal(0.0))
                         .com("VR_PRESTA", decimal(5800.00))
                         .com("BASE_ICMS", decimal(5800.00))
                         .com("VR_ICMS", decimal(696.00))
                         .com("R_VPIS", decimal(37.70))
                         .com("R_VCOFINS", decimal(174.00))
                         .com("R_VIR", decimal(87.00))
                         .com("R_VCSLL", decimal(58.00))
                         .com("COD_TRANS", "000006")
                         .com("PLACA_TRA", "ONI-8B21")
                         .com("RENAVAM", "01456789012")
                         .com("MOTORISTA", "ANTÔNIO MARCOS RIBEIRO")
                         .com("CPF_MOT", cpfComDigitos(402918375))
                         .linha());

    // Export to the foreign client 000009. Base, rate and tax are zeroed together under CST 41,
    // while the total of the service stays at 1237.00. The NF-e key carries the same number as
    // NFISCAL.
    linhas.push_back(conhecimentoNormal(tabela, 109)
                         .com("DESTINATA", "000009")
                         .com("CDFIS_CRT", "7.358")
                         .com("CST_ICMS", "41")
                         .com("BASE_ICMS", decimal(0.0))
                         .com("ALIQ_ICMS", decimal(0.0))
                         .com("VR_ICMS", decimal(0.0))
                         .com("NFISCAL", "123502")
                         .com("MODELO_NF", "55")
                         .com("CFOP_NF", "7.101")
                         .com("CHAVE_NFE", chaveAcesso({.cnpjEmitente = cnpjComDigitos(43215678),
                                                        .numero = 123502,
                                                        .codigoNumerico = 77120854}))
                         .linha());

    // The bill that already went through authorisation. NO_REG 1 and the receipt number repeat
    // those in registros, and CH_CTE holds the same key as the registration, the mail queue and
    // complement 000104. CHAVE_CTE is a 1 followed by the eight-digit numeric code, 148213907. Its
    // date lies one day before that of the basic bill.
    linhas.push_back(conhecimentoNormal(tabela, 110)
                         .com("DATA_CRT", data(2026, 12, 10))
                         .com("SITUAC_CTE", "A")
                         .com("CHAVE_CTE", fmt::format("1{:08}", kCodigoNumericoAutorizado))
                         .com("CH_CTE", chaveAutorizado())
                         .com("CTE_RECIBO", "351000098765432")
                         .com("CTE_CD_RET", "100")
                         .com("NO_REG", inteiro(1))
                         .com("DESTINATA", "000011")
                         .linha());

    // A full load with one tractor and three trailers, whose plates are those of vehicles 000002,
    // 000003 and 000005. Collection and delivery take place at clients 000012 and 000007, and a
    // further client, 000011, pays, so this bill involves more parties than the others.
    linhas.push_back(conhecimentoNormal(tabela, 111)
                         .com("LOTACAO", "S")
                         .com("PLACAC_TRA", "DEF-4G56")
                         .com("UFC_TRA", "SP")
                         .com("PLACA2_TRA", "GHI-7J89")
                         .com("UF2_TRA", "SP")
                         .com("PLACA3_TRA", "MNO-3P45")
                         .com("UF3_TRA", "SP")
                         .com("CIOT", "123456789012")
                         .com("NO_CONTRA", "CT-2026-0457")
                         .com("NO_DT", "DT-88412")
                         .com("CODCLI_COL", "000012")
                         .com("CODCLI_ENT", "000007")
                         .com("DESTINATA", "000003")
                         .com("FAT_CONS", "O")
                         .com("TOMA_OUT", "000011")
                         .com("COD_OBS2", "003")
                         .linha());

    // Bills the builders must refuse, each with its own message.
    linhas.push_back(conhecimentoNormal(tabela, 112).com("CST_ICMS", "").linha());
    // The key is built correctly and then cut from 44 to 43 digits, which removes the check digit.
    // Number and model still fit the NF-e, so the length of the key is what is wrong with this
    // bill.
    linhas.push_back(conhecimentoNormal(tabela, 113)
                         .com("NFISCAL", "123503")
                         .com("MODELO_NF", "55")
                         .com("CHAVE_NFE", chaveAcesso({.cnpjEmitente = cnpjComDigitos(43215678),
                                                        .numero = 123503,
                                                        .codigoNumerico = 77120855})
                                               .substr(0, 43))
                         .linha());
    // Like 000106, but EMIDOCANT names client 000004, an individual with a CPF and no CNPJ, while
    // the previous CT-e key belongs to the partner carrier.
    linhas.push_back(
        conhecimentoNormal(tabela, 114)
            .com("TIPOSERV", "1")
            .com("TIPO_MOV", "003")
            .com("EMIDOCANT", "000004")
            .com("CTE_REDESP", chaveAcesso({.modelo = 57,
                                            .cnpjEmitente = cnpjComDigitos(kRaizParceiro),
                                            .numero = 7842,
                                            .codigoNumerico = 33445567}))
            .linha());
    // Fourteen bills, 000101 to 000114, in series "001". Their number is the lower limit for
    // conhecimentos_.
    return linhas;
}

std::vector<Linha> registros(const TabelaHost& tabela) {
    // The row joins bill 000110 through NO_REG and the receipt number. Counting from zero,
    // positions 35 to 43 of the key are its last nine digits: the eight-digit numeric code and the
    // check digit.
    const std::string chave = chaveAutorizado();
    return {MontaLinha(tabela)
                .com("NO_REG", inteiro(1))
                .com("CODIGO_CTE", "000000110")
                .com("SERIE_CTE", "001")
                .com("LOTE", "1")
                .com("CHAVE_CTE", chave.substr(35, 9))
                .com("CHAVE", chave)
                .com("RECIBO", "351000098765432")
                .com("PROT_CTE", "135260004567891")
                .com("ASSINAT", "q8Tz3nVf0cM1r0bq5b2wXy7hJkA=")
                .com("DATA_AUTO", data(2026, 12, 10))
                .com("HORA_AUTO", "10:42:17")
                .com("MENSAGEM", "Autorizado o uso do CT-e")
                .com("USUARIO", "000001")
                .linha()};
}

std::vector<Linha> filaEmail(const TabelaHost& tabela) {
    // One pending message for bill 000110. The recipient column holds two addresses separated by a
    // semicolon: that of the receiver, client 000011, and the carrier's own.
    return {MontaLinha(tabela)
                .com("CODIGO", inteiro(1))
                .com("CODIGO_CTE", "000000110")
                .com("SERIE_CTE", "001")
                .com("CHAVE_CTE", chaveAutorizado())
                .com("EMAIL", "fiscal@nordesteeletros.com.br;cte@serraazulcargas.com.br")
                .com("STATUS", "N")
                .linha()};
}

std::vector<Linha> notasDoConhecimento(const TabelaHost& tabela) {
    // Further invoices beyond the one stored in the bill itself. The first belongs to 000102 and
    // takes the next NF-e number after the bill's own, 123457 after 123456, again issued by client
    // 000001. Its key must be rebuilt with the same number as NO_NF.
    return {MontaLinha(tabela)
                .com("CODIGO_CTE", "000102")
                .com("SERIE_CTE", "001")
                .com("NO_NF", "123457")
                .com("SERIE_NF", "1")
                .com("MODELO_NF", "55")
                .com("DT_EMIS_NF", data(2026, 12, 10))
                .com("VRPROD_NF", decimal(6240.00))
                .com("VRTOT_NF", decimal(6240.00))
                .com("CFOP_NF", "6.102")
                .com("CHAVE_NF", chaveAcesso({.cnpjEmitente = cnpjComDigitos(43215678),
                                              .numero = 123457,
                                              .codigoNumerico = 10203041}))
                .com("PESO", decimal(512.25))
                .linha(),
            // A producer's paper invoice travels with a paper invoice: one CT-e carries
            // either paper invoices or NF-e, never both.
            MontaLinha(tabela)
                .com("CODIGO_CTE", "000101")
                .com("SERIE_CTE", "001")
                .com("NO_NF", "3318")
                .com("SERIE_NF", "1")
                .com("MODELO_NF", "04")
                .com("DT_EMIS_NF", data(2026, 12, 9))
                .com("VRPROD_NF", decimal(2100.00))
                .com("VRTOT_NF", decimal(2100.00))
                .com("CFOP_NF", "6.101")
                .com("PESO", decimal(780.0))
                .linha()};
}

// One instalment of bill 000102, shared by faturas and parcelasDaNota so that both tables tell the
// same story.
struct Parcela {
    Date vencimento;
    double valor;
};
// The dates fall 30, 60 and 90 days after the bill date of 11 December 2026, as payment condition
// "002" says. A total of 1237.00 does not divide evenly by three, so the last instalment takes the
// extra cent: 412.33 + 412.33 + 412.34.
constexpr Parcela kParcelas[] = {
    {{2027, 1, 10}, 412.33}, {{2027, 2, 9}, 412.33}, {{2027, 3, 11}, 412.34}};

std::vector<Linha> faturas(const TabelaHost& tabela) {
    std::vector<Linha> linhas;
    int parcela = 0;
    // One row per instalment, numbered from 1 in NUMFAT: "000102/1" to "000102/3". Each repeats
    // the bill's total in VR_NOTAFIS and has its own share in VALOR. TIPO_REG 9 tells these rows
    // from the summary row added after the loop, which has 1.
    for (const Parcela& p : kParcelas) {
        linhas.push_back(MontaLinha(tabela)
                             .com("TIPO_REG", inteiro(9))
                             .com("NUMERO_NF", "000102")
                             .com("SERIE_FAT", "001")
                             .com("VR_NOTAFIS", decimal(1237.00))
                             .com("VR_DESC", decimal(0.0))
                             .com("NUMFAT", fmt::format("000102/{}", ++parcela))
                             .com("VENCTO", p.vencimento)
                             .com("VALOR", decimal(p.valor))
                             .linha());
    }
    // The host's own summary row, which the builders must not take for an instalment.
    linhas.push_back(MontaLinha(tabela)
                         .com("TIPO_REG", inteiro(1))
                         .com("NUMERO_NF", "000102")
                         .com("SERIE_FAT", "001")
                         .com("VR_NOTAFIS", decimal(1237.00))
                         .com("VALOR", decimal(1237.00))
                         .linha());
    return linhas;
}

std::vector<Linha> parcelasDaNota(const TabelaHost& tabela) {
    // The same instalments as in faturas, but side by side in a single row. The columns without a
    // number hold the first due date and the full amount.
    MontaLinha linha(tabela);
    linha.com("NOTAFISCAL", "000102")
        .com("SERIE", "001")
        .com("VENCTO", kParcelas[0].vencimento)
        .com("VALOR", decimal(1237.00));
    int par = 0;
    // The column names are made from the counter, VENCTO1 and VALOR1 up to VENCTO3 and VALOR3. A
    // fourth entry in kParcelas would therefore need VENCTO4 and VALOR4 in the table.
    for (const Parcela& p : kParcelas) {
        ++par;
        linha.com(fmt::format("VENCTO{}", par), p.vencimento);
        linha.com(fmt::format("VALOR{}", par), decimal(p.valor));
    }
    return {linha.linha()};
}

}  // namespace

EmpresaDemo::EmpresaDemo(std::size_t linhas) {
    // Looks up the table's definition by name, lets the builder make its rows from it and stores
    // them under that same name. quantidade and percorre later search by this name.
    const auto fixa = [this](std::string_view nome, auto gera) {
        fixas_[nome] = gera(tabelaHost(nome));
    };
    // The builders read nothing from fixas_, so their order among themselves does not matter. They
    // do have to run before the totals below are computed.
    fixa("DADOSSIS", dadosSistema);
    fixa("SICEP", cep);
    fixa("IMPCP", impostos);
    fixa("CLIENTES", clientesFixos);
    fixa("SIESTTRA", transportadores);
    fixa("SIESTOBS", observacoes);
    fixa("SIESTCPG", condicoesPagamento);
    fixa("TIPOMOV", tiposMovimento);
    fixa("SICRTC", conhecimentosFixos);
    fixa("SICTEREG", registros);
    fixa("CTEENV", filaEmail);
    fixa("SICTENF", notasDoConhecimento);
    fixa("SIFATURA", faturas);
    fixa("NFFAT", parcelasDaNota);
    // The requested size counts fixed and generated bills together and cannot go below the fixed
    // ones. That lower limit keeps the unsigned subtraction in percorreConhecimentosGerados from
    // wrapping. With 1000 requested there are 14 fixed and 986 generated bills.
    conhecimentos_ = std::max(linhas, fixas_["SICRTC"].size());
    // One client for every ten bills, by integer division, but at least the twelve fixed ones. A
    // request for 1000 gives 100 clients, 88 of them generated; a request for 100 gives 12 and
    // generates none.
    clientes_ = std::max(linhas / 10, kClientesFixos);
    // A request for 9999999 yields 999999 clients and still fits; 10000000 yields one too many.
    // Throwing here means no object exists with codes wider than their column.
    if (clientes_ > static_cast<std::size_t>(kMaiorNumero)) {
        throw std::invalid_argument(fmt::format(
            "--linhas {} pede mais clientes do que o código de 6 dígitos comporta.", linhas));
    }
}

std::size_t EmpresaDemo::quantidade(const TabelaHost& tabela) const {
    // These two tables also have generated rows, so fixas_ alone would report too few. The totals
    // must stay equal to the number of rows percorre delivers.
    if (tabela.nome == "SICRTC") {
        return conhecimentos_;
    }
    if (tabela.nome == "CLIENTES") {
        return clientes_;
    }
    // A table without demo rows counts as empty and is not an error. Using find instead of the
    // index operator also keeps this const method from needing to insert anything.
    const auto fixa = fixas_.find(tabela.nome);
    return fixa == fixas_.end() ? 0 : fixa->second.size();
}

void EmpresaDemo::percorre(const TabelaHost& tabela,
                           const std::function<void(const Linha&)>& recebe) const {
    // Fixed rows come first, so the hand-written cases lead the table whatever the requested size.
    // For a table with no entry the callback is not called at all.
    const auto fixa = fixas_.find(tabela.nome);
    if (fixa != fixas_.end()) {
        for (const Linha& linha : fixa->second) {
            recebe(linha);
        }
    }
    if (tabela.nome == "SICRTC") {
        percorreConhecimentosGerados(tabela, recebe);
    } else if (tabela.nome == "CLIENTES") {
        percorreClientesGerados(tabela, recebe);
    }
}

// Normal bills between random domestic parties, spread back in time, in series "002" on.
void EmpresaDemo::percorreConhecimentosGerados(
    const TabelaHost& tabela, const std::function<void(const Linha&)>& recebe) const {
    // The constructor made conhecimentos_ at least as large as the fixed set, so this is zero or
    // more.
    const std::size_t gerados = conhecimentos_ - fixas_.at("SICRTC").size();
    // One row is built and then reused for the whole loop. Only the columns assigned inside the
    // loop change; the others keep the basic bill's values.
    Linha linha = conhecimentoNormal(tabela, 1).linha();
    // Column positions are looked up once here, so the loop does no search by name even for
    // millions of rows.
    const std::size_t codigo = indiceColuna(tabela, "CODIGO_CRT");
    const std::size_t serie = indiceColuna(tabela, "SERIE_CRT");
    const std::size_t dataCrt = indiceColuna(tabela, "DATA_CRT");
    const std::size_t remetente = indiceColuna(tabela, "REMETENTE");
    const std::size_t destinatario = indiceColuna(tabela, "DESTINATA");
    const std::size_t frete = indiceColuna(tabela, "VR_FRETE");
    const std::size_t prestacao = indiceColuna(tabela, "VR_PRESTA");
    const std::size_t base = indiceColuna(tabela, "BASE_ICMS");
    const std::size_t icms = indiceColuna(tabela, "VR_ICMS");
    const std::size_t notaFiscal = indiceColuna(tabela, "NFISCAL");
    // These are the weight charge, toll, SEC_CAT and DESPACHO of conhecimentoNormal, 387.00 in
    // total. The reused row keeps those columns, so a change there must be repeated here or the
    // totals stop adding up.
    const double outrosComponentes = 320.00 + 45.60 + 12.50 + 8.90;
    // A fixed date and not the clock, so that repeated runs give equal rows. It is the date of the
    // basic bill.
    const Date hoje{2026, 12, 11};
    const std::uint64_t clientesNacionais = clientes_ - 1;  // all but the foreign one
    for (std::size_t k = 0; k < gerados; ++k) {
        // Bill k uses the even position 2k for parties and freight and the odd position 2k + 1 for
        // its invoice number, so no draw is used twice.
        const std::uint64_t sorte = sorteio(2 * k);
        const auto parte = [&](std::uint64_t escolha) {
            // Draws a number from 1 to the count of domestic clients and then steps over 9, the
            // foreign one. With 12 clients the remainder is taken by 11: a remainder of 7 gives
            // 000008, 8 gives 000010 and 10 gives 000012. There are at least twelve clients, so
            // the divisor is not zero.
            std::uint64_t cliente = 1 + escolha % clientesNacionais;
            return codigo6(static_cast<std::int64_t>(cliente >= 9 ? cliente + 1 : cliente));
        };
        // Numbers run from 1 to 999999 and then start again in the next series: k = 999998 is
        // 999999 in "002", and k = 999999 is 000001 in "003". Starting at "002" keeps them apart
        // from the fixed bills, which use "001".
        linha[codigo] = codigo6(1 + static_cast<std::int64_t>(k % kMaiorNumero));
        linha[serie] = fmt::format("{:03}", 2 + k / kMaiorNumero);
        // Puts 400 bills on each day: k from 0 to 399 falls on 11 December, the next 400 on the
        // 10th, and so on backwards.
        linha[dataCrt] = diasAntes(hoje, static_cast<int>(k / 400));
        // Sender, receiver and freight come from the same draw, shifted by 0, 20 and 40 bits,
        // which saves two more draws per row.
        linha[remetente] = parte(sorte);
        linha[destinatario] = parte(sorte >> 20);
        // The remainder is an amount in cents, so the freight lies between 150.00 and 5149.99.
        const double valorFrete = 150.0 + static_cast<double>((sorte >> 40) % 500000) / 100.0;
        // The smallest case is 150.00 + 387.00 = 537.00, with a tax of 64.44. The rate of 0.12
        // below must agree with the 12% that the reused row carries in ALIQ_ICMS.
        const double valorPrestacao = centavos(valorFrete + outrosComponentes);
        linha[frete] = valorFrete;
        linha[prestacao] = valorPrestacao;
        linha[base] = valorPrestacao;
        linha[icms] = centavos(valorPrestacao * 0.12);
        linha[notaFiscal] = std::to_string(1 + sorteio(2 * k + 1) % 999999);
        // The callback receives a reference to the reused row, which the next pass overwrites, so
        // it has to copy whatever it wants to keep.
        recebe(linha);
    }
}

void EmpresaDemo::percorreClientesGerados(const TabelaHost& tabela,
                                          const std::function<void(const Linha&)>& recebe) const {
    // The lengths of these lists are the divisors below. Adding or removing an entry therefore
    // changes most generated clients, not just those that would use it.
    static constexpr const char* kRamos[] = {"COMERCIAL",  "INDÚSTRIA", "DISTRIBUIDORA",
                                             "ATACADISTA", "LOGÍSTICA", "MERCANTIL"};
    static constexpr const char* kNomes[] = {"AURORA",  "BOA VISTA", "CAMPOS",  "DIAMANTE",
                                             "ESTRELA", "FLORESTA",  "GUARANI", "HORIZONTE",
                                             "IPÊ",     "JATOBÁ",    "LAGOA",   "MONTE ALEGRE"};
    static constexpr const char* kRuas[] = {"RUA DAS PALMEIRAS", "AV BRASIL",
                                            "RUA SETE DE SETEMBRO", "AV DAS INDÚSTRIAS",
                                            "RUA TIRADENTES"};
    // Codes continue right after the fixed clients, at 13, and include clientes_ itself.
    for (std::size_t codigo = kClientesFixos + 1; codigo <= clientes_; ++codigo) {
        // The large offset puts client draws far beyond those of the bills. The client limit keeps
        // the requested size below 10000000, so bill positions stay under 20000000, while client
        // positions start above 1073741824.
        const std::uint64_t sorte = sorteio(0x40000000ULL + codigo);
        // Six branches and twelve names give 72 combinations, so names repeat and clients are told
        // apart by code and CNPJ. The string must remain a local variable that outlives the row
        // building, because Cliente keeps just a pointer to its text.
        const std::string nome = fmt::format("{} {} LTDA", kRamos[sorte % std::size(kRamos)],
                                             kNomes[(sorte >> 8) % std::size(kNomes)]);
        // The CNPJ root is 20000000 plus the code, so client 13 gets 20000013 and the highest
        // possible root is 20999999. No fixed root lies in that range. CPF, state registration,
        // phone and e-mail are left empty.
        const Cliente cliente{nome.c_str(),
                              kNomes[(sorte >> 8) % std::size(kNomes)],
                              kRuas[(sorte >> 16) % std::size(kRuas)],
                              "S/N",
                              "CENTRO",
                              static_cast<std::size_t>((sorte >> 24) % std::size(kMunicipios)),
                              "100",
                              cnpjComDigitos(static_cast<std::uint32_t>(kRaizGerados + codigo)),
                              "",
                              "",
                              "",
                              "",
                              "1"};
        // Goes through the same builder as the fixed clients, so both kinds fill the same columns.
        recebe(linhaCliente(tabela, static_cast<std::int64_t>(codigo), cliente));
    }
}

}  // namespace demo
