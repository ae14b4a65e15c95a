#pragma once

// The CT-e reader's view of its scanner: one call per field, converted by its type, and the
// group walking every group of the document goes through. Used only by the reader's sources.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cte/model/currency.h"
#include "cte/model/enum_codes.h"
#include "cte/model/inf_cte_norm.h"
#include "cte/xml/tipo_campo.h"
#include "cte/xml/xml_reader.h"
#include "platform/date_time.h"

namespace cte::xml::leitura {

// `texto` without any of the groups named (each from its opening tag to its closing tag), so
// that a group's own fields are not taken from a subgroup that uses the same names.
std::string SemGrupos(std::string_view texto, std::initializer_list<std::string_view> tags);

// Groups are cut the way Leitor::rExtrai cuts them and fields read the way Leitor::rCampo reads
// them, the scanner converting each field; the groups are kept as views of the document and
// searched with memmem, since a CT-e is read by cutting a hundred groups and reading three
// hundred fields out of the same text.
class Campos {
  public:
    // `documento` is level 0; it must outlive the reading.
    Campos(Leitor& leitor, std::string_view documento, double versao);

    std::string_view documento() const { return nivel_[0]; }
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
    std::string_view nivel(int nivel) const;
    // The group of a level becomes the current one again, without the subgroups named.
    void voltar(int nivel, std::initializer_list<std::string_view> semSubgrupos = {});

  private:
    // The first group from `desde` on; `desde` moves past its closing tag, so that the next
    // call gives the next occurrence, as counting occurrences from the start would.
    bool grupoApos(int nivel, std::string_view tag, std::size_t& desde);
    void tornarAtual(std::string_view texto);
    CampoLido ler(TipoCampo tipo, std::string_view tag) const;

    Leitor& leitor_;
    double versao_;
    std::array<std::string_view, Leitor::kNiveis> nivel_{};
    std::string atual_;
    // atual_ in lower case, made when a field is first read from it: the field tags are
    // matched without regard to case.
    mutable std::string atualMinusculo_;
    mutable bool minusculoPronto_ = false;
};

// A piece of text cut out of the document, read with a scanner of its own.
class Trecho {
  public:
    Trecho(std::string texto, double versao)
        : texto_(std::move(texto)), campos_(leitor_, texto_, versao) {}
    Trecho(const Trecho&) = delete;
    Trecho& operator=(const Trecho&) = delete;

    Campos& campos() { return campos_; }

  private:
    std::string texto_;
    Leitor leitor_;
    Campos campos_;
};

// Seals (each holding nLacre) and dangerous goods: lists more than one group carries.
void LerLacres(Campos& campos, int nivel, std::string_view tag,
               model::Collection<model::LacreCollectionItem>& lista);
void LerPerigosos(Campos& campos, int nivel, model::Collection<model::PeriCollectionItem>& lista);

// The carried documents (infNF, infNFe, infOutros) of the group of level - 1, each with its
// transport and cargo units.
void LerDocumentos(Campos& campos, int nivel, model::InfDoc& infDoc);

// The modal group of infCTeNorm (the group of level - 1): rodo, rodoOS, aereo, aquav, ferrov,
// duto, multimodal, whichever are there.
void LerModais(Campos& campos, int nivel, model::InfCTeNorm& norm);

// infCTeNorm of the whole document, when there is one.
void LerInfCTeNorm(Campos& campos, model::InfCTeNorm& norm);

}  // namespace cte::xml::leitura
