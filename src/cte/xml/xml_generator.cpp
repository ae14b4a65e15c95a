// Writes XML field by field, checking size and occurrences and collecting alerts.
#include "cte/xml/xml_generator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/digits.h"
#include "cte/xml/document_validators.h"
#include "cte/xml/xml_decimal.h"
#include "cte/xml/xml_text.h"
#include "platform/date_time.h"
#include "platform/system_error.h"

namespace cte::xml {

namespace {

using model::Currency;

template <class... Casos>
struct Visitante : Casos... {
    using Casos::operator()...;
};
template <class... Casos>
Visitante(Casos...) -> Visitante<Casos...>;

bool ehTipoData(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::tcDat:
        case TipoCampo::tcDatHor:
        case TipoCampo::tcHor:
        case TipoCampo::tcDatVcto:
        case TipoCampo::tcDatCFe:
        case TipoCampo::tcHorCFe:
        case TipoCampo::tcDatHorCFe:
            return true;
        default:
            return false;
    }
}

// The value as a user reads it, Brazilian forms: what the alerts show between brackets.
std::string textoDoValor(const ValorCampo& valor, TipoCampo tipo) {
    return std::visit(
        Visitante{
            [](const std::string& texto) { return texto; },
            [](std::int64_t inteiro) { return fmt::format("{}", inteiro); },
            [tipo](double real) {
                if (ehTipoData(tipo)) {
                    const auto partes = platform::decodeDateTime(real);
                    const bool temHora = partes.hour != 0 || partes.minute != 0 ||
                                         partes.second != 0 || partes.millisecond != 0;
                    return temHora ? platform::dateTimeToStr(real) : platform::dateToStr(real);
                }
                std::string texto = fmt::format("{}", real);
                std::replace(texto.begin(), texto.end(), '.', ',');
                return texto;
            },
            [](Currency moeda) {
                std::string texto = FormatarDecimal(DecimalDeMoeda(moeda), 4, ',');
                texto.erase(texto.find_last_not_of('0') + 1);
                if (texto.back() == ',') {
                    texto.pop_back();
                }
                return texto;
            },
            [](bool logico) { return std::string(logico ? "True" : "False"); },
        },
        valor.variante());
}

std::optional<std::int64_t> inteiroDeTexto(std::string_view texto) {
    const auto numero = DecimalDeTexto(texto);
    if (!numero || numero->escala != 0 || texto.find_first_of(".,") != std::string_view::npos ||
        numero->digitos.size() > 18) {
        return std::nullopt;
    }
    const auto magnitude = std::stoll(numero->digitos);
    return numero->negativo ? -magnitude : magnitude;
}

// A value that is not a whole number gives 0, as for text that is not a number.
std::int64_t inteiroDoValor(const ValorCampo& valor) {
    return std::visit(
        Visitante{
            [](const std::string& texto) { return inteiroDeTexto(texto).value_or(0); },
            [](std::int64_t inteiro) { return inteiro; },
            [](double real) {
                const bool inteiro =
                    std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.0e18;
                return inteiro ? static_cast<std::int64_t>(real) : std::int64_t{0};
            },
            [](Currency moeda) {
                return moeda.units() % Currency::kUnitsPerWhole == 0
                           ? moeda.units() / Currency::kUnitsPerWhole
                           : std::int64_t{0};
            },
            [](bool logico) { return std::int64_t{logico ? 1 : 0}; },
        },
        valor.variante());
}

std::optional<NumeroDecimal> decimalDoValor(const ValorCampo& valor) {
    return std::visit(
        Visitante{
            [](const std::string& texto) { return DecimalDeTexto(texto); },
            [](std::int64_t inteiro) { return std::optional(DecimalDeInteiro(inteiro)); },
            [](double real) { return DecimalDeReal(real); },
            [](Currency moeda) { return std::optional(DecimalDeMoeda(moeda)); },
            [](bool) { return std::optional<NumeroDecimal>(); },
        },
        valor.variante());
}

platform::TDateTime dataDoValor(const ValorCampo& valor) {
    return std::visit(Visitante{
                          [](double real) { return real; },
                          [](std::int64_t dias) { return static_cast<double>(dias); },
                          [](const auto&) { return 0.0; },
                      },
                      valor.variante());
}

bool logicoDoValor(const ValorCampo& valor) {
    return std::visit(Visitante{
                          [](bool logico) { return logico; },
                          [](const std::string& texto) {
                              const auto aparado = Aparar(texto);
                              return aparado == "1" || aparado == "true" || aparado == "True" ||
                                     aparado == "TRUE";
                          },
                          [&valor](const auto&) { return inteiroDoValor(valor) != 0; },
                      },
                      valor.variante());
}

// Zeros go after the sign, so that a negative value keeps a readable form.
std::string preencherZeros(std::string texto, int minimo) {
    const std::size_t inicio = !texto.empty() && texto.front() == '-' ? 1 : 0;
    if (minimo > 0 && texto.size() < static_cast<std::size_t>(minimo)) {
        texto.insert(inicio, static_cast<std::size_t>(minimo) - texto.size(), '0');
    }
    return texto;
}

bool ehDataZero(platform::TDateTime valor) {
    const auto partes = platform::decodeDateTime(valor);
    return partes.year == 1899 && partes.month == 12 && partes.day == 30;
}

bool ehHoraZero(platform::TDateTime valor) {
    const auto partes = platform::decodeDateTime(valor);
    return partes.hour == 0 && partes.minute == 0 && partes.second == 0;
}

// The text of a value by its type, whether it counts as empty, and whether it breaks the
// rule of its type. The text points into the value itself or into the generator's buffer.
struct Conversao {
    std::string_view texto;
    bool vazio = false;
    bool invalido = false;
};

// A text value is read in place; other values are put in text form in `buffer`.
std::string_view textoEmLugar(const ValorCampo& valor, TipoCampo tipo, std::string& buffer) {
    if (const auto* texto = std::get_if<std::string>(&valor.variante())) {
        return *texto;
    }
    buffer = textoDoValor(valor, tipo);
    return buffer;
}

Conversao converterData(const ValorCampo& valor, TipoCampo tipo, std::string& buffer) {
    static constexpr std::array<std::pair<TipoCampo, std::string_view>, 7> kFormatos = {{
        {TipoCampo::tcDat, "yyyy-mm-dd"},
        {TipoCampo::tcDatHor, "yyyy-mm-dd\"T\"hh:nn:ss"},
        {TipoCampo::tcHor, "hh:nn:ss"},
        {TipoCampo::tcDatVcto, "dd/mm/yyyy"},
        {TipoCampo::tcDatCFe, "yyyymmdd"},
        {TipoCampo::tcHorCFe, "hhnnss"},
        {TipoCampo::tcDatHorCFe, "yyyymmddhhnnss"},
    }};
    const platform::TDateTime data = dataDoValor(valor);
    std::string_view formato;
    for (const auto& [tipoData, formatoData] : kFormatos) {
        if (tipoData == tipo) {
            formato = formatoData;
        }
    }
    const bool soHora = tipo == TipoCampo::tcHor || tipo == TipoCampo::tcHorCFe;
    buffer = platform::formatDateTime(formato, data);
    return {buffer, soHora ? ehHoraZero(data) : ehDataZero(data)};
}

Conversao converterDecimal(const ValorCampo& valor, TipoCampo tipo, int minimo, int ocorrencias,
                           const GeradorOpcoes& opcoes, std::string& buffer) {
    const int casas = CasasDecimais(tipo);
    const auto numero = decimalDoValor(valor);
    if (!numero) {
        // Written as zero of the field's form, and told: a value that is not a number must
        // not pass for a zero.
        buffer = FormatarDecimal(NumeroDecimal{}, casas, opcoes.DecimalChar);
        return {buffer, false, true};
    }
    const bool semDecimais = opcoes.SuprimirDecimais && !TemParteFracionaria(*numero);
    std::string texto = semDecimais ? FormatarDecimal(*numero, 0, opcoes.DecimalChar)
                                    : FormatarDecimal(*numero, casas, opcoes.DecimalChar);
    const bool zero = numero->digitos.find_first_not_of('0') == std::string::npos;
    buffer = preencherZeros(std::move(texto), minimo);
    return {buffer, zero && ocorrencias == 0, false};
}

Conversao converter(TipoCampo tipo, const ValorCampo& valor, int minimo, int ocorrencias,
                    const GeradorOpcoes& opcoes, std::string& buffer) {
    switch (tipo) {
        case TipoCampo::tcStr: {
            const std::string_view texto = Aparar(textoEmLugar(valor, tipo, buffer));
            return {texto, texto.empty()};
        }
        case TipoCampo::tcStrOrig: {
            const std::string_view texto = textoEmLugar(valor, tipo, buffer);
            return {texto, texto.empty()};
        }
        case TipoCampo::tcNumStr: {
            const std::string texto(Aparar(textoEmLugar(valor, tipo, buffer)));
            buffer = preencherZeros(texto, minimo);
            return {buffer, texto.empty()};
        }
        case TipoCampo::tcEsp: {
            const std::string_view texto = Aparar(textoEmLugar(valor, tipo, buffer));
            return {texto, texto.empty(), !SoDigitos(texto)};
        }
        case TipoCampo::tcInt: {
            const std::int64_t inteiro = inteiroDoValor(valor);
            buffer = preencherZeros(fmt::format_int(inteiro).str(), minimo);
            return {buffer, inteiro == 0 && ocorrencias == 0};
        }
        case TipoCampo::tcBoolStr:
            return {logicoDoValor(valor) ? "true" : "false", false};
        case TipoCampo::tcDe2:
        case TipoCampo::tcDe3:
        case TipoCampo::tcDe4:
        case TipoCampo::tcDe6:
        case TipoCampo::tcDe10:
            return converterDecimal(valor, tipo, minimo, ocorrencias, opcoes, buffer);
        default:
            return converterData(valor, tipo, buffer);
    }
}

bool temMarcador(std::string_view formato) {
    for (const std::string_view marcador :
         {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"}) {
        if (formato.find(marcador) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string MsgOcorrenciasMaximo(int maximo) {
    return fmt::format("Número de ocorrências maior que o máximo permitido - Máximo {:02}", maximo);
}

void Gerador::escrever(std::string_view texto) {
    if (!Opcoes.SomenteValidar) {
        ArquivoFormatoXML.append(texto);
    }
}

void Gerador::identar() {
    const int espacos = std::max(0, Opcoes.NivelIdentacao) * std::max(0, Opcoes.TamanhoIdentacao);
    ArquivoFormatoXML.append(static_cast<std::size_t>(espacos), ' ');
}

void Gerador::wGrupo(std::string_view texto, bool identarGrupo) {
    const bool fechamento = texto.starts_with('/');
    const std::string_view semBarra = fechamento ? texto.substr(1) : texto;
    if (!ignorarTagNivel_.Contem(IgnorarTagNivel, semBarra)) {
        marca_.assign("<").append(semBarra.substr(0, semBarra.find(' '))).append(">");
        if (!fechamento) {
            tagNivel_ += marca_;
        } else if (const auto pos = tagNivel_.rfind(marca_); pos != std::string::npos) {
            tagNivel_.erase(pos, marca_.size());
        }
    }
    const bool moveNivel =
        Opcoes.IdentarXML && !ignorarTagIdentacao_.Contem(IgnorarTagIdentacao, semBarra);
    if (fechamento && moveNivel) {
        Opcoes.NivelIdentacao = std::max(0, Opcoes.NivelIdentacao - 1);
    }
    if (!Opcoes.SomenteValidar) {
        const bool emLinhaPropria = Opcoes.IdentarXML && identarGrupo;
        if (emLinhaPropria) {
            identar();
        }
        ArquivoFormatoXML.append("<").append(texto).append(">");
        if (emLinhaPropria) {
            ArquivoFormatoXML.append("\r\n");
        }
    }
    if (!fechamento && moveNivel) {
        ++Opcoes.NivelIdentacao;
    }
}

void Gerador::wCampo(TipoCampo tipo, std::string_view id, std::string_view tag, int minimo,
                     int maximo, int ocorrencias, const ValorCampo& valor,
                     std::string_view descricao, bool processarTexto, std::string_view atributo) {
    id = Aparar(id);
    tag = Aparar(tag);
    atributo = Aparar(atributo);
    if (CasasDecimais(tipo) > 0 && !Opcoes.SuprimirDecimais) {
        ++minimo;
        ++maximo;
    }
    const Conversao conversao = converter(tipo, valor, minimo, ocorrencias, Opcoes, valor_);
    const bool obrigatorio = ocorrencias > 0;

    if (!conversao.vazio || obrigatorio) {
        const auto tamanho = static_cast<long long>(ContarCaracteres(conversao.texto));
        std::string_view mensagem = conversao.invalido ? kMsgConteudoInvalido : "";
        if (conversao.vazio && minimo > 0) {
            mensagem = kMsgNenhumValor;
        } else if (tamanho < minimo && tamanho > 1) {
            mensagem = kMsgMenorMinimo;
        }
        if (tamanho > maximo) {
            mensagem = kMsgMaiorMaximo;
        }
        if (!mensagem.empty() && mensagem != kMsgNenhumValor && !conversao.vazio) {
            wAlerta(id, tag, fmt::format("{} [{}]", mensagem, textoDoValor(valor, tipo)),
                    descricao);
        } else if (!mensagem.empty()) {
            wAlerta(id, tag, mensagem, descricao);
        }
    }

    if ((conversao.vazio && !obrigatorio) || Opcoes.SomenteValidar) {
        return;
    }
    std::string& saida = ArquivoFormatoXML;
    if (Opcoes.IdentarXML) {
        identar();
    }
    saida.append("<").append(tag);
    if (!atributo.empty()) {
        saida.append(" ").append(atributo);
    }
    if (conversao.vazio) {
        if (Opcoes.TagVaziaNoFormatoResumido) {
            saida.append("/>");
        } else {
            saida.append("></").append(tag).append(">");
        }
    } else {
        saida.append(">");
        if (processarTexto) {
            AcrescentarTextoXML(saida, conversao.texto, Opcoes.RetirarAcentos,
                                Opcoes.RetirarEspacos);
        } else {
            saida.append(conversao.texto);
        }
        saida.append("</").append(tag).append(">");
    }
    if (Opcoes.IdentarXML) {
        saida.append("\r\n");
    }
}

void Gerador::wCampoCNPJCPF(std::string_view id1, std::string_view id2, std::string_view documento,
                            bool obrigatorio, bool preencher) {
    std::string digitos = DocumentoCNPJCPF(Aparar(documento));
    const int ocorrencias = obrigatorio ? 1 : 0;
    if (digitos.empty() || digitos.size() > 11) {
        if (preencher && (obrigatorio || !digitos.empty()) && digitos.size() != 14) {
            digitos = AjustarLargura(digitos, 14);
        }
        wCampo(TipoCampo::tcStr, id1, "CNPJ", 0, 14, ocorrencias, digitos, "CNPJ");
        if (!digitos.empty() && !ValidarCNPJ(digitos)) {
            wAlerta(id1, "CNPJ", kMsgConteudoInvalido, "CNPJ");
        }
    } else {
        if (preencher && digitos.size() != 11) {
            digitos = AjustarLargura(digitos, 11);
        }
        wCampo(TipoCampo::tcStr, id2, "CPF", 0, 11, ocorrencias, digitos, "CPF");
        if (!ValidarCPF(digitos)) {
            wAlerta(id2, "CPF", kMsgConteudoInvalido, "CPF");
        }
    }
    if (digitos.size() != 0 && digitos.size() != 11 && digitos.size() != 14) {
        wAlerta(fmt::format("{}-{}", Aparar(id1), Aparar(id2)), "CNPJ-CPF", kMsgConteudoInvalido,
                "CNPJ/CPF");
    }
}

void Gerador::wCampoCNPJ(std::string_view id, std::string_view documento, bool obrigatorio,
                         int codigoPais) {
    constexpr int kBrasil = 1058;
    if (codigoPais != kBrasil) {
        wCampo(TipoCampo::tcStr, id, "CNPJ", 0, 14, 1, "", "CNPJ(MF)");
        return;
    }
    const std::string digitos = DocumentoCNPJCPF(documento);
    // An alphanumeric CNPJ has letters: ValidarCNPJ below judges it, not the digits-only field.
    wCampo(SoDigitos(digitos) ? TipoCampo::tcEsp : TipoCampo::tcStr, id, "CNPJ", 14, 14,
           obrigatorio ? 1 : 0, digitos, "CNPJ(MF)");
    if (!digitos.empty() && !ValidarCNPJ(digitos)) {
        wAlerta(id, "CNPJ", kMsgConteudoInvalido, "CNPJ(MF)");
    }
}

void Gerador::wAlerta(std::string_view id, std::string_view tag, std::string_view mensagem,
                      std::string_view descricao) {
    if (Aparar(mensagem).empty()) {
        return;
    }
    const std::string_view formato = temMarcador(Opcoes.FormatoAlerta)
                                         ? std::string_view(Opcoes.FormatoAlerta)
                                         : kFormatoAlertaPadrao;
    const std::array<std::pair<std::string_view, std::string_view>, 5> substituicoes = {{
        {"%TAGNIVEL%", tagNivel_},
        {"%TAG%", tag},
        {"%ID%", id},
        {"%MSG%", mensagem},
        {"%DESCRICAO%", Aparar(descricao)},
    }};
    // One pass over the format, so that a value holding a placeholder is not replaced again.
    std::string linha;
    for (std::size_t pos = 0; pos < formato.size();) {
        bool substituido = false;
        for (const auto& [marcador, valor] : substituicoes) {
            if (formato.substr(pos).starts_with(marcador)) {
                linha.append(valor);
                pos += marcador.size();
                substituido = true;
                break;
            }
        }
        if (!substituido) {
            linha += formato[pos++];
        }
    }
    ListaDeAlertas.push_back(std::move(linha));
}

void Gerador::wTexto(std::string_view texto) {
    escrever(texto);
}

void Gerador::SalvarArquivo(const std::filesystem::path& caminho) const {
    std::FILE* arquivo = std::fopen(caminho.c_str(), "wb");
    int erro = arquivo == nullptr ? errno : 0;
    if (arquivo != nullptr) {
        if (std::fwrite(ArquivoFormatoXML.data(), 1, ArquivoFormatoXML.size(), arquivo) !=
            ArquivoFormatoXML.size()) {
            erro = errno;
        }
        if (std::fclose(arquivo) != 0 && erro == 0) {
            erro = errno;
        }
    }
    if (erro != 0) {
        throw DFeException(fmt::format("Não foi possível gravar o arquivo \"{}\": {}",
                                       caminho.string(), platform::descricaoErro(erro)));
    }
}

}  // namespace cte::xml
