#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cte/model/currency.h"
#include "cte/xml/lista_de_nomes.h"
#include "cte/xml/tipo_campo.h"

namespace cte::xml {

inline constexpr std::string_view kFormatoAlertaPadrao =
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

inline constexpr std::string_view kMsgNenhumValor = "Nenhum valor informado";
inline constexpr std::string_view kMsgMenorMinimo = "Tamanho menor que o mínimo permitido";
inline constexpr std::string_view kMsgMaiorMaximo = "Tamanho maior que o máximo permitido";
inline constexpr std::string_view kMsgConteudoInvalido = "Conteúdo inválido";

// "Número de ocorrências maior que o máximo permitido - Máximo 02" (at least two digits), the
// alert the writers add after a repeated group with more items than allowed.
std::string MsgOcorrenciasMaximo(int maximo);

// The value handed to wCampo; the field type decides how it is read. A double is a number for
// the decimal types and a date-time (days since 1899-12-30) for the date and time types.
class ValorCampo {
  public:
    ValorCampo(std::string_view texto) : valor_(std::string(texto)) {}
    ValorCampo(const char* texto) : valor_(std::string(texto)) {}
    ValorCampo(const std::string& texto) : valor_(texto) {}
    // bool and char are not numbers here: a flag or a letter written as 1 or 65 is a mistake.
    template <std::integral Inteiro>
    requires(!std::same_as<Inteiro, bool> && !std::same_as<Inteiro, char>)
        ValorCampo(Inteiro inteiro)
        : valor_(static_cast<std::int64_t>(inteiro)) {}
    ValorCampo(double real) : valor_(real) {}
    ValorCampo(model::Currency moeda) : valor_(moeda) {}
    ValorCampo(bool logico) : valor_(logico) {}

    using Variante = std::variant<std::string, std::int64_t, double, model::Currency, bool>;
    const Variante& variante() const { return valor_; }

  private:
    Variante valor_;
};

struct GeradorOpcoes {
    bool IdentarXML = false;
    int TamanhoIdentacao = 3;
    int NivelIdentacao = 0;  // kept by the generator
    std::string FormatoAlerta = std::string(kFormatoAlertaPadrao);
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool SuprimirDecimais = false;
    bool SomenteValidar = false;
    bool TagVaziaNoFormatoResumido = true;
    char DecimalChar = '.';
};

// Builds XML text element by element. Values are formatted by their field type and checked
// against their lengths and occurrence; problems become alert lines, never exceptions, and
// the element is still written.
class Gerador {
  public:
    std::string ArquivoFormatoXML;
    std::vector<std::string> ListaDeAlertas;
    GeradorOpcoes Opcoes;
    // Names, each between "|", of groups kept out of TagNivel / that do not move the
    // indentation; a group matches when its text starts with the name, whatever the case.
    std::string IgnorarTagNivel;
    std::string IgnorarTagIdentacao;

    // The open groups as "<name>" each, for the alerts.
    const std::string& TagNivel() const { return tagNivel_; }

    // Writes "<" + texto + ">": an element name with its attributes (written unchanged), or
    // "/" + name to close it. With `identarGrupo` false the tag is written bare even when the
    // output is indented.
    void wGrupo(std::string_view texto, bool identarGrupo = true);

    // One simple element; `ocorrencias` is 1 for a mandatory element, 0 for an optional one.
    // `atributo` ("xCampo=\"x\"") goes inside the opening tag after a space.
    void wCampo(TipoCampo tipo, std::string_view id, std::string_view tag, int minimo, int maximo,
                int ocorrencias, const ValorCampo& valor, std::string_view descricao = {},
                bool processarTexto = true, std::string_view atributo = {});

    // CNPJ for none or more than 11 digits, CPF otherwise; with `preencherZeros` the digits
    // are zero-padded to 14 or 11.
    void wCampoCNPJCPF(std::string_view id1, std::string_view id2, std::string_view documento,
                       bool obrigatorio = true, bool preencherZeros = true);

    // CNPJ of a Brazilian party (country 1058), an empty mandatory CNPJ of a foreign one.
    void wCampoCNPJ(std::string_view id, std::string_view documento, bool obrigatorio,
                    int codigoPais);

    void wAlerta(std::string_view id, std::string_view tag, std::string_view mensagem,
                 std::string_view descricao);

    void wTexto(std::string_view texto);

    // Raises DFeException naming the file when it cannot be written.
    void SalvarArquivo(const std::filesystem::path& caminho) const;

  private:
    void escrever(std::string_view texto);
    void identar();

    std::string tagNivel_;
    ListaDeNomes ignorarTagNivel_;
    ListaDeNomes ignorarTagIdentacao_;
    // Reused across calls, so that writing an element allocates nothing in the usual case.
    std::string marca_;
    std::string valor_;
};

}  // namespace cte::xml
