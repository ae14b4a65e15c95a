#pragma once

// The CT-e reader's view of its scanner: one call per field, converted by its type, and the
// group walking every group of the document goes through. Used only by the reader's sources.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cte/model/currency.h"
#include "cte/model/enum_codes.h"
#include "cte/model/inf_cte_norm.h"
#include "cte/xml/cte_reader_indice.h"
#include "cte/xml/tipo_campo.h"
#include "cte/xml/xml_reader.h"
#include "platform/date_time.h"

namespace cte::xml::leitura {

// A group: a stretch of the document less the subgroups left out of it.
struct Faixa {
    std::size_t inicio = 0;
    std::size_t fim = 0;  // past its closing tag
    std::vector<std::pair<std::size_t, std::size_t>> fora;

    bool vazia() const { return fim <= inicio; }
    // [de, ate) lies in the group and clear of what is left out.
    bool livre(std::size_t de, std::size_t ate) const;
};

// Groups are cut the way Leitor::rExtrai cuts them and fields read the way Leitor::rCampo reads
// them, the scanner converting each field; every tag is found through an index of the
// document made once, since a CT-e is read by cutting a hundred groups and reading three
// hundred fields out of the same text.
class Campos {
  public:
    // `documento` is level 0; it must outlive the reading.
    Campos(Leitor& leitor, std::string_view documento, double versao);

    std::string_view documento() const { return documento_; }
    double versao() const { return versao_; }

    // Fields of the current group.
    std::string texto(std::string_view tag) const;
    int inteiro(std::string_view tag) const;
    // An integer held as text ("00012345"): 0 when it is not one.
    int inteiroDoTexto(std::string_view tag) const;
    model::Currency moeda(std::string_view tag) const;
    double numero(std::string_view tag) const;
    platform::TDateTime data(std::string_view tag) const;
    platform::TDateTime dataHora(std::string_view tag) const;  // any UTC offset ignored
    platform::TDateTime hora(std::string_view tag) const;
    std::string documentoDaParte() const;  // CNPJ, else CPF
    template <typename Enum>
    Enum codigo(std::string_view tag) const {
        return model::enumFromCode<Enum>(texto(tag));
    }
    // An attribute of the current group (Leitor::rAtributo).
    std::string atributo(std::string_view atributo, std::string_view tag) const;

    // The first group `tag` inside the group of level - 1 becomes the group of this level and
    // the current one; false (and an empty group) when there is none.
    bool grupo(int nivel, std::string_view tag) {
        std::size_t desde = 0;
        return grupoApos(nivel, tag, desde);
    }
    // Each occurrence of a repeated group in turn, until one is missing.
    template <typename Ler>
    void cadaGrupo(int nivel, std::string_view tag, Ler ler) {
        for (std::size_t desde = 0; grupoApos(nivel, tag, desde);) {
            ler();
        }
    }
    // The text of the group of a level, without what is left out of it.
    std::string textoDoNivel(int nivel) const;
    // The group of a level becomes the current one again, without the subgroups named.
    void voltar(int nivel, std::initializer_list<std::string_view> semSubgrupos = {});
    // From now on the group of a level is searched without the subgroups named, so that the
    // groups of other names found inside them are not taken for its own.
    void excluir(int nivel, std::initializer_list<std::string_view> subgrupos);

  private:
    // The first group from `desde` (counted from the start of the group of level - 1) on;
    // `desde` moves past its closing tag, so that the next call gives the next occurrence, as
    // counting occurrences from the start would.
    bool grupoApos(int nivel, std::string_view tag, std::size_t& desde);
    CampoLido ler(TipoCampo tipo, std::string_view tag) const;
    // The first "</tag>" of the current group, without regard to case, from `inicio` on.
    std::size_t fechamentoDoCampo(std::string_view tag, std::size_t inicio) const;
    // The first position of the tag from `desde` on whose text ends by `limite` and lies in
    // the group; npos when none.
    std::size_t primeira(const TagProcurada& tag, const Faixa& faixa, std::size_t desde,
                         std::size_t limite) const;
    // Where the first "</tag>" (else "</tag:") of the group from `desde` starts, and its length.
    std::pair<std::size_t, std::size_t> fechamento(const Faixa& faixa, std::string_view tag,
                                                   std::size_t desde) const;
    void deixarFora(Faixa& faixa, std::initializer_list<std::string_view> subgrupos) const;
    std::string trecho(const Faixa& faixa, std::size_t de, std::size_t ate) const;

    Leitor& leitor_;
    std::string_view documento_;
    double versao_;
    IndiceDeTags indice_;
    std::array<Faixa, Leitor::kNiveis> nivel_{};
    Faixa atual_;
};

// Seals (each holding nLacre) and dangerous goods: lists more than one group carries.
void LerLacres(Campos& campos, int nivel, std::string_view tag,
               model::Collection<model::LacreCollectionItem>& lista);
void LerPerigosos(Campos& campos, int nivel, model::Collection<model::PeriCollectionItem>& lista);

// An address group `tag` at a level; the country or the phone where the type has them.
template <typename Endereco>
void lerEndereco(Campos& c, int nivel, std::string_view tag, Endereco& endereco) {
    if (!c.grupo(nivel, tag)) {
        return;
    }
    endereco.xLgr = c.texto("xLgr");
    endereco.nro = c.texto("nro");
    endereco.xCpl = c.texto("xCpl");
    endereco.xBairro = c.texto("xBairro");
    endereco.cMun = c.inteiro("cMun");
    endereco.xMun = c.texto("xMun");
    endereco.CEP = c.inteiro("CEP");
    endereco.UF = c.texto("UF");
    if constexpr (requires { endereco.cPais; }) {
        endereco.cPais = c.inteiro("cPais");
        endereco.xPais = c.texto("xPais");
    } else if constexpr (requires { endereco.fone; }) {
        endereco.fone = c.texto("fone");
    }
}

// The carried documents (infNF, infNFe, infOutros) of the group of level - 1, each with its
// transport and cargo units.
void LerDocumentos(Campos& campos, int nivel, model::InfDoc& infDoc);

// The modal group of infCTeNorm (the group of level - 1): rodo, rodoOS, aereo, aquav, ferrov,
// duto, multimodal, whichever are there.
void LerModais(Campos& campos, int nivel, model::InfCTeNorm& norm);

// infCTeNorm of the whole document, when there is one.
void LerInfCTeNorm(Campos& campos, model::InfCTeNorm& norm);

}  // namespace cte::xml::leitura
