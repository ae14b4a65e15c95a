#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "cte/model/currency.h"
#include "cte/xml/tipo_campo.h"
#include "platform/date_time.h"

namespace cte::xml {

// A field read by its type; the member that matches the type holds the value, the others
// stay at zero. `texto` holds the trimmed text as found for every type but tcStr, where it is
// decoded.
struct CampoLido {
    std::string texto;
    std::int64_t inteiro = 0;          // tcInt
    double numero = 0;                 // decimal types, and tcInt as a number
    model::Currency moeda;             // decimal types, rounded to four places
    platform::TDateTime dataHora = 0;  // date and time types
};

// Tolerant scanner of XML text: cuts groups and fields out by their tag names and converts
// each field by its type. It never validates the document; a missing group or field gives
// an empty value, while a field whose text its type cannot read (an integer or decimal that is
// no number) raises DFeException "Tag <tag> com conteúdo inválido. text". The text is read
// with its markup normalised (NormalizarMarcacao): prefixed names, blanks in tags, CDATA, a
// byte-order mark.
class Leitor {
  public:
    static constexpr int kNiveis = 11;

    // Sets the whole text, its markup normalised; level 0 and the current group become it, the
    // other levels empty.
    void setArquivo(std::string texto);
    const std::string& Arquivo() const { return nivel_[0]; }

    // The text fields are read from; rExtrai sets it, callers may too.
    std::string Grupo;

    const std::string& Nivel(int nivel) const;

    // Finds, inside the group of level - 1, the `ocorrencia`-th group from "<tag>" (or
    // "<tag " or "<tag:") to its closing tag inclusive, and keeps it as the group of this
    // level and as Grupo. Empty when not found or when the level is not 1 to 10.
    std::string rExtrai(int nivel, std::string_view tagInicio, std::string_view tagFim = {},
                        int ocorrencia = 1);

    // The first "<tag>" of Grupo, case ignored; absent when "<tagParada>" comes before it.
    // Date and time texts that do not hold a date raise std::invalid_argument; a type the
    // reader does not convert raises DFeException "Tag <tag> com conteúdo inválido. text".
    CampoLido rCampo(TipoCampo tipo, std::string_view tag, std::string_view tagParada = {}) const;
    // What rCampo gives when Grupo is "<tag>valor</tag>", without building that group.
    static CampoLido rCampoDoValor(TipoCampo tipo, std::string_view tag, std::string_view valor);

    // The CNPJ field, or the CPF field when CNPJ is empty.
    std::string rCampoCNPJCPF(std::string_view tagParada = {}) const;

    // The value of an attribute of Grupo ("Id=", "versao"), decoded; when `tag` comes after
    // the attribute's first occurrence the search starts again at the tag.
    std::string rAtributo(std::string_view atributo, std::string_view tag = {}) const;

    // Loads the text of a file: UTF-8 as it is, anything else read as Windows-1252. Raises
    // DFeException naming the file when it cannot be read.
    void CarregarArquivo(const std::filesystem::path& caminho);
    void CarregarArquivo(std::istream& entrada);

    // The same text as it stands, markup untouched (what a loaded document keeps).
    static std::string LerTexto(const std::filesystem::path& caminho);
    static std::string LerTexto(std::istream& entrada);
    // Text as every loader takes it: valid UTF-8 as it is, anything else read as Windows-1252.
    static std::string TextoUtf8(std::string bytes);

  private:
    std::array<std::string, kNiveis> nivel_;
};

}  // namespace cte::xml
