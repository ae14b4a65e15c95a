// Fills the road modal of a model 57 CT-e: RNTRC, CIOT, vehicles and driver.
#include "cte/builders/modal_rodoviario.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/variante_valores_carga.h"
#include "cte/xml/digits.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cte::builders {

namespace {

// Where a vehicle's columns are: the traction unit's in the bill's row, a trailer's in the
// row of the trailer-by-plate look-up.
struct ColunasVeiculo {
    std::string_view renavam;
    // Besides being copied to the document, this column decides ownership: doEmitente compares it
    // with the company's CGC.
    std::string_view cnpjProprietario;
    std::string_view rntrc;
    std::string_view nome;
    std::string_view inscricao;
};

// Only the columns whose names differ between the two rows are listed; preencherVeiculo reads the
// others, such as TARA_VEI, under one name from either row.
constexpr ColunasVeiculo kTracao{"RENAVAM", "CGC_TRA", "RNTRC", "NOME_TRA", "INSC_TRA"};
constexpr ColunasVeiculo kReboque{"RENAVAM_CA", "CGC_TRA_CA", "RNTRC_CA", "NOME_TRA_CA",
                                  "INSC_TRA_CA"};

struct PlacaReboque {
    std::string_view placa;
    std::string_view uf;
};

// Weights and volumes are whole numbers in the layout; one beyond an int is a typing error.
int inteiroDoVeiculo(const db::ResultSet& origem, std::string_view coluna) {
    // Read in 64 bits so the range can be checked before narrowing: 3000000000 exceeds the int
    // maximum of 2147483647 and would otherwise reach the document as another number.
    const std::int64_t valor = origem.integer(coluna);
    if (valor < std::numeric_limits<int>::min() || valor > std::numeric_limits<int>::max()) {
        throw std::runtime_error(
            fmt::format("Valor {} fora do limite no cadastro do veículo ({}).", valor, coluna));
    }
    return static_cast<int>(valor);
}

// The order matters, because the variant's trailer count takes entries from the front: a count of
// 2 reads PLACAC_TRA and PLACA2_TRA and ignores PLACA3_TRA.
constexpr PlacaReboque kReboques[] = {
    {"PLACAC_TRA", "UFC_TRA"}, {"PLACA2_TRA", "UF2_TRA"}, {"PLACA3_TRA", "UF3_TRA"}};

// The carrier's own vehicle when its owner is the emitter (compared by digits and the letters of
// an alphanumeric CNPJ, whatever the punctuation either table keeps).
bool doEmitente(std::string_view cnpjProprietario, const DadosEmpresa& empresa) {
    const std::string proprietario = xml::DocumentoCNPJCPF(cnpjProprietario);
    // Without the test for an empty owner, a vehicle with no owner document would match a company
    // whose CGC is blank too.
    return !proprietario.empty() && proprietario == xml::DocumentoCNPJCPF(empresa.CGC);
}

// Serves the traction unit and registered trailers alike. Plate and plate state are left to the
// caller, since for both they come from the bill's row.
void preencherVeiculo(const db::ResultSet& origem, const ColunasVeiculo& colunas,
                      const DadosEmpresa& empresa, model::VeicCollectionItem& veiculo) {
    veiculo.RENAVAM = textoCampo(origem, colunas.renavam);
    veiculo.tara = inteiroDoVeiculo(origem, "TARA_VEI");
    veiculo.capKG = inteiroDoVeiculo(origem, "CAPKG_VEI");
    veiculo.capM3 = inteiroDoVeiculo(origem, "CAPM3_VEI");
    veiculo.tpVeic =
        model::enumFromCode<model::TipoVeiculo>(platform::trim(origem.text("TP_UN_TRA")));
    veiculo.tpRod =
        model::enumFromCode<model::TipoRodado>(platform::trim(origem.text("TP_RODADO")));
    veiculo.tpCar =
        model::enumFromCode<model::TipoCarroceria>(platform::trim(origem.text("TP_CARROC")));
    const std::string proprietario = textoCampo(origem, colunas.cnpjProprietario);
    veiculo.Prop.CNPJCPF = proprietario;
    veiculo.Prop.RNTRC = textoCampo(origem, colunas.rntrc);
    veiculo.Prop.xNome = textoCampo(origem, colunas.nome);
    veiculo.Prop.IE = textoCampo(origem, colunas.inscricao);
    veiculo.Prop.UF = textoCampo(origem, "ESTADO_TRA");
    // One comparison sets two marks that must agree: the vehicle's ownership and the owner's type.
    // The owner's data are filled in even when the owner is the emitter.
    const bool proprio = doEmitente(proprietario, empresa);
    veiculo.tpProp =
        proprio ? model::TipoPropriedade::tpProprio : model::TipoPropriedade::tpTerceiro;
    veiculo.Prop.tpProp =
        proprio ? model::TipoProp::tpTACAgregado : model::TipoProp::tpTACIndependente;
}

void acrescentarVeiculos(ContextoConstrucao& contexto, model::Rodo& rodo) {
    const db::ResultSet& linha = contexto.linha;
    auto& tracao = rodo.veic.Add();
    tracao.placa = semCaractere(textoCampo(linha, "PLACA_TRA"), '-');
    tracao.UF = textoCampo(linha, "UF_TRA");
    preencherVeiculo(linha, kTracao, contexto.empresa, tracao);

    const std::size_t reboques = varianteValoresCargaDe(contexto).reboques;
    // The second bound keeps the index inside kReboques should a variant ask for more than its
    // three entries.
    for (std::size_t i = 0; i < reboques && i < std::size(kReboques); ++i) {
        // Two forms of the plate are kept: the look-up gets it as stored, such as "ABC-1234",
        // while the document gets "ABC1234".
        const std::string placaGravada = linha.text(kReboques[i].placa);
        const std::string placa = semCaractere(textoCampo(linha, kReboques[i].placa), '-');
        if (emBranco(placa)) {
            // An empty slot is skipped rather than ending the loop, so a plate in a later column
            // is still taken.
            continue;
        }
        const records::LinhaConsulta cadastro =
            records::reboquePorPlaca(contexto.banco, placaGravada);
        auto& reboque = rodo.veic.Add();
        reboque.placa = placa;
        reboque.UF = textoCampo(linha, kReboques[i].uf);
        if (!cadastro.encontrado) {
            // An unregistered plate still names a trailer; its owner is not the emitter.
            reboque.tpProp = model::TipoPropriedade::tpTerceiro;
            reboque.Prop.tpProp = model::TipoProp::tpTACIndependente;
            continue;
        }
        reboque.cInt = textoCampo(*cadastro.linha, "CODIGO_TRA");
        preencherVeiculo(*cadastro.linha, kReboque, contexto.empresa, reboque);
    }
}

}  // namespace

void preencherModalRodoviario(ContextoConstrucao& contexto, model::Rodo& rodo) {
    const db::ResultSet& linha = contexto.linha;
    const auto& variante = varianteValoresCargaDe(contexto);
    // Governs two things below: whether the delivery forecast is mandatory and written, and
    // whether a full-load bill lists its vehicles.
    const bool formaAnterior = variante.rodoviarioSemLayoutAntigo || layoutAnterior(contexto);
    rodo.RNTRC = contexto.empresa.RNTRC;
    if (formaAnterior) {
        if (!linha.date("dt_p_ent")) {
            // The reason goes to the memo first because abandonar only throws the generic abort
            // text, which the build's frame then adds as a second line. Nothing after this point
            // is filled.
            contexto.memo.emplace_back(" Data de previsão de entrega não informada!");
            abandonar();
        }
        rodo.dPrev = dataOuZero(linha, "dt_p_ent");
    }
    rodo.CIOT = textoCampo(linha, "ciot");
    if (textoCampo(linha, "LOTACAO") == "S" && formaAnterior) {
        rodo.lota = model::Lotacao::ltSim;
        acrescentarVeiculos(contexto, rodo);
    } else if (variante.veiculoSemLotacao) {
        // Also reached by a bill with LOTACAO "S" when the earlier form does not apply. The entry
        // then carries only the owner's RNTRC, taken from the bill and not from the company.
        rodo.veic.Add().Prop.RNTRC = textoCampo(linha, "RNTRC");
    }
    // One driver entry is added whatever branch was taken above, even when the bill names no
    // driver.
    auto& motorista = rodo.moto.Add();
    motorista.xNome = textoCampo(linha, "MOTORISTA");
    motorista.CPF = textoCampo(linha, "CPF_MOT");
}

}  // namespace cte::builders
