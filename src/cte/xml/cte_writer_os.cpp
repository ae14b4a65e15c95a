// Writes the service group and the road group of a CT-e OS.
#include <fmt/format.h>

#include "cte/model/enum_codes.h"
#include "cte/xml/cte_writer.h"
#include "cte/xml/digits.h"
#include "cte/xml/xml_text.h"

// The part of a normal CT-e OS (model 67) and its road group.

namespace cte::xml {

namespace {

// Writes the body of a normal or substitute CT-e OS: the service, the referenced documents, the
// insurance and the road modal. gerarInfCTeNormOS sets the order and calls gerarSeg, which model
// 57 also uses, and then gerarRodoOS, which adds the charter data for passenger transport. Unlike
// model 57, nothing here looks at ide.modal: infModal is filled with rodoOS whatever it says.
template <typename Enum>
std::string codigo(Enum membro) {
    return std::string(model::enumToCode(membro));
}

bool preenchido(std::string_view texto) {
    return !Aparar(texto).empty();
}

}  // namespace

void CTeW::gerarInfCTeNormOS() {
    const model::TipoCTe tipo = cte_.ide.tpCTe;
    if (tipo != model::TipoCTe::tcNormal && tipo != model::TipoCTe::tcSubstituto) {
        return;
    }
    const model::InfCTeNorm& norm = cte_.infCTeNorm;
    gerador.wGrupo("infCTeNorm");
    gerador.wGrupo("infServico");
    campo(TipoCampo::tcStr, "xDescServ", 1, 30, 1, norm.infServico.xDescServ,
          "Descrição do serviço prestado");
    // infQ exists only to hold the quantity, so without a positive one the whole group is left
    // out.
    if (norm.infServico.qCarga > model::Currency()) {
        gerador.wGrupo("infQ");
        campo(TipoCampo::tcDe4, "qCarga", 1, 15, 1, norm.infServico.qCarga, "Quantidade");
        gerador.wGrupo("/infQ");
    }
    gerador.wGrupo("/infServico");
    for (const model::InfDocRefCollectionItem& documento : norm.infDocRef) {
        gerador.wGrupo("infDocRef");
        campo(TipoCampo::tcEsp, "nDoc", 1, 20, 1, SomenteDigitos(documento.nDoc), "Número");
        campo(TipoCampo::tcStr, "serie", 1, 3, 0, documento.serie, "Série");
        campo(TipoCampo::tcStr, "subserie", 1, 3, 0, documento.subserie, "Subsérie");
        campo(TipoCampo::tcDat, "dEmi", 10, 10, 1, documento.dEmi, "Data de emissão");
        campo(TipoCampo::tcDe2, "vDoc", 1, 15, 0, documento.vDoc, "Valor do documento");
        gerador.wGrupo("/infDocRef");
    }
    // All the references have been written by now; the limit of 990 does not cut the loop short.
    alertarOcorrencias("infDocRef", norm.infDocRef.Count(), 990);
    gerarSeg();
    gerador.wGrupo(fmt::format("infModal versaoModal=\"{}\"", versaoLeiaute()));
    gerarRodoOS();
    gerador.wGrupo("/infModal");
    gerador.wGrupo("/infCTeNorm");
}

void CTeW::gerarRodoOS() {
    const model::RodoOS& rodo = cte_.infCTeNorm.rodoOS;
    // Writes one of two alternative registrations, for the carrier and again for the vehicle's
    // owner. The TAF wins when both are filled; when both are blank, NroRegEstadual is still
    // passed on as a required field.
    const auto registro = [this](const std::string& taf, const std::string& nroRegEstadual) {
        if (preenchido(taf)) {
            campo(TipoCampo::tcStr, "TAF", 12, 12, 1, taf, "Termo de Autorização de Fretamento");
        } else {
            campo(TipoCampo::tcStr, "NroRegEstadual", 25, 25, 1, nroRegEstadual,
                  "Número do registro estadual");
        }
    };
    gerador.wGrupo("rodoOS");
    registro(rodo.TAF, rodo.NroRegEstadual);
    const model::VeicOS& veiculo = rodo.veic;
    // The plate decides for the whole vehicle: without it, the RENAVAM, the owner and the state
    // are dropped as well.
    if (preenchido(veiculo.placa)) {
        gerador.wGrupo("veic");
        campo(TipoCampo::tcStr, "placa", 1, 7, 1, veiculo.placa, "Placa do veículo");
        campo(TipoCampo::tcStr, "RENAVAM", 9, 11, 0, veiculo.RENAVAM, "RENAVAM do veículo");
        const model::PropOS& dono = veiculo.prop;
        // An owner needs a document or a name to be written; a registration or a state alone does
        // not open the group.
        if (preenchido(dono.CNPJCPF) || preenchido(dono.xNome)) {
            gerador.wGrupo("prop");
            gerador.wCampoCNPJCPF("#CNPJ", "#CPF", dono.CNPJCPF);
            registro(dono.TAF, dono.NroRegEstadual);
            campo(TipoCampo::tcStr, "xNome", 2, 60, 1, dono.xNome, "Nome do proprietário");
            // A blank registration is skipped, since the call below passes it as required. ISENTO
            // is kept as it stands because the digit filter would empty it; other values lose
            // their punctuation.
            if (const std::string_view inscricao = Aparar(dono.IE); !inscricao.empty()) {
                campo(TipoCampo::tcStr, "IE", 2, 14, 1,
                      inscricao == "ISENTO" ? std::string(inscricao) : SomenteDigitos(inscricao),
                      "Inscrição Estadual");
            }
            campo(TipoCampo::tcStr, "UF", 2, 2, 1, dono.UF, "Sigla da UF");
            conferirUF("UF", dono.UF);
            campo(TipoCampo::tcStr, "tpProp", 1, 1, 1, codigo(dono.tpProp), "Tipo de proprietário");
            gerador.wGrupo("/prop");
        }
        // This is the state of the vehicle, placed after prop; the UF inside prop is the owner's.
        campo(TipoCampo::tcStr, "UF", 2, 2, 1, veiculo.UF, "Sigla da UF do veículo");
        gerador.wGrupo("/veic");
    }
    if (cte_.ide.tpServ == model::TipoServico::tsTranspPessoas) {
        gerarInfFretamento();
    }
    gerador.wGrupo("/rodoOS");
}

void CTeW::gerarInfFretamento() {
    const model::InfFretamento& fretamento = cte_.infCTeNorm.rodoOS.infFretamento;
    // The type is trimmed once and used for the test, the field and the comparison below, so " 1 "
    // counts as 1.
    const std::string_view tipo = Aparar(fretamento.tpFretamento);
    if (tipo.empty()) {
        return;
    }
    constexpr std::string_view kEventual = "1";
    gerador.wGrupo("infFretamento");
    campo(TipoCampo::tcStr, "tpFretamento", 1, 1, 1, tipo, "Tipo de fretamento");
    // The travel date goes out for type 1 only; for other types a date held in the document is
    // ignored.
    if (tipo == kEventual) {
        gerarDataHora("dhViagem", fretamento.dhViagem, 0, "Data e hora da viagem");
    }
    gerador.wGrupo("/infFretamento");
}

}  // namespace cte::xml
