// Tolerant XML scanner that cuts groups and fields by tag name and converts them by type.
#include "cte/xml/xml_reader.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <utility>

#include "cte/xml/dfe_exception.h"
#include "cte/xml/xml_decimal.h"
#include "cte/xml/xml_reader_markup.h"
#include "cte/xml/xml_text.h"
#include "platform/code_page.h"
#include "platform/system_error.h"

namespace cte::xml {

namespace {

constexpr auto npos = std::string_view::npos;

std::string marca(std::string_view antes, std::string_view tag, std::string_view depois) {
    std::string texto;
    texto.reserve(antes.size() + tag.size() + depois.size());
    texto.append(antes).append(tag).append(depois);
    return texto;
}

// Where the closing tag "</tag>" starts, else "</tag:", with the length of what was found.
std::pair<std::size_t, std::size_t> procurarFechamento(std::string_view texto, std::string_view tag,
                                                       std::size_t desde = 0) {
    const std::string fechamento = marca("</", tag, ">");
    if (const auto pos = texto.find(fechamento, desde); pos != npos) {
        return {pos, fechamento.size()};
    }
    const std::string comPrefixo = marca("</", tag, ":");
    return {texto.find(comPrefixo, desde), comPrefixo.size()};
}

// Characters `inicio` (from 1) to `inicio + tamanho - 1`, cut short at the end of the text.
std::string_view copiar(std::string_view texto, std::size_t inicio, std::size_t tamanho) {
    if (inicio > texto.size()) {
        return {};
    }
    return texto.substr(inicio - 1, tamanho);
}

// The platform's integer conversion: leading blanks, an optional sign and digits only.
int inteiroDaParte(std::string_view parte) {
    std::string_view numero = parte;
    while (!numero.empty() && numero.front() == ' ') {
        numero.remove_prefix(1);
    }
    if (!numero.empty() && numero.front() == '+') {
        numero.remove_prefix(1);
    }
    int valor = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (numero.empty() || erro != std::errc() || fim != numero.data() + numero.size()) {
        throw std::invalid_argument(fmt::format("'{}' não é um valor inteiro válido", parte));
    }
    return valor;
}

struct PosicaoData {
    std::size_t ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;  // 0: absent
    std::size_t tamanhoAno = 4;
};

platform::TDateTime lerData(std::string_view texto, const PosicaoData& posicao) {
    platform::DateTimeParts partes;
    const auto parte = [&](std::size_t inicio, std::size_t tamanho, int& destino) {
        if (inicio != 0) {
            destino = inteiroDaParte(copiar(texto, inicio, tamanho));
        }
    };
    parte(posicao.ano, posicao.tamanhoAno, partes.year);
    parte(posicao.mes, 2, partes.month);
    parte(posicao.dia, 2, partes.day);
    parte(posicao.hora, 2, partes.hour);
    parte(posicao.minuto, 2, partes.minute);
    parte(posicao.segundo, 2, partes.second);
    return platform::encodeDateTime(partes);
}

PosicaoData posicaoData(TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::tcDat:
            return {1, 6, 9};
        case TipoCampo::tcDatHor:
            return {1, 6, 9, 12, 15, 18};
        case TipoCampo::tcHor:
            return {0, 0, 0, 1, 4, 7};
        case TipoCampo::tcDatVcto:
            return {7, 4, 1};
        case TipoCampo::tcDatCFe:
            return {1, 5, 7};
        case TipoCampo::tcHorCFe:
            return {0, 0, 0, 1, 3, 5};
        default:  // tcDatHorCFe
            return {1, 5, 7, 9, 11, 13};
    }
}

[[noreturn]] void conteudoInvalido(std::string_view tag, std::string_view texto) {
    throw DFeException(fmt::format("Tag <{}> com conteúdo inválido. {}", tag, texto));
}

void lerDecimal(std::string_view tag, std::string_view texto, CampoLido& campo) {
    if (texto.empty()) {
        return;
    }
    const auto decimal = DecimalDeTexto(texto);
    if (!decimal) {
        conteudoInvalido(tag, texto);
    }
    const std::string_view digitos = decimal->digitos;
    const auto inteiros = digitos.size() - static_cast<std::size_t>(decimal->escala);
    // "-0123.450": a zero on each side keeps both parts non-empty.
    std::string normalizado;
    normalizado.reserve(digitos.size() + 4);
    if (decimal->negativo) {
        normalizado += '-';
    }
    normalizado.append("0").append(digitos.substr(0, inteiros)).append(".");
    normalizado.append(digitos.substr(inteiros)).append("0");
    double numero = 0;
    const auto [fim, erro] =
        std::from_chars(normalizado.data(), normalizado.data() + normalizado.size(), numero);
    if (erro != std::errc() || fim != normalizado.data() + normalizado.size()) {
        conteudoInvalido(tag, texto);
    }
    campo.numero = numero;
    campo.moeda = model::Currency::parse(normalizado).value_or(model::Currency());
}

// A whole number, optionally signed; anything else in the field is an error, not a 0.
std::int64_t lerInteiro(std::string_view tag, std::string_view texto) {
    if (texto.empty()) {
        return 0;
    }
    std::string_view numero = texto;
    if (numero.front() == '+') {
        numero.remove_prefix(1);
    }
    std::int64_t valor = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (numero.empty() || erro != std::errc() || fim != numero.data() + numero.size()) {
        conteudoInvalido(tag, texto);
    }
    return valor;
}

CampoLido converter(TipoCampo tipo, std::string_view tag, std::string_view texto) {
    CampoLido campo;
    switch (tipo) {
        case TipoCampo::tcStr:
            campo.texto = DecodificarEntidades(texto);
            return campo;
        case TipoCampo::tcEsp:
            campo.texto = std::string(texto);
            return campo;
        case TipoCampo::tcInt:
            campo.texto = std::string(texto);
            campo.inteiro = lerInteiro(tag, texto);
            campo.numero = static_cast<double>(campo.inteiro);
            return campo;
        case TipoCampo::tcDe2:
        case TipoCampo::tcDe3:
        case TipoCampo::tcDe4:
        case TipoCampo::tcDe6:
        case TipoCampo::tcDe10:
            campo.texto = std::string(texto);
            lerDecimal(tag, texto, campo);
            return campo;
        case TipoCampo::tcDat:
        case TipoCampo::tcDatHor:
        case TipoCampo::tcHor:
        case TipoCampo::tcDatVcto:
        case TipoCampo::tcDatCFe:
        case TipoCampo::tcHorCFe:
        case TipoCampo::tcDatHorCFe:
            campo.texto = std::string(texto);
            if (!texto.empty()) {
                campo.dataHora = lerData(texto, posicaoData(tipo));
            }
            return campo;
        default:
            conteudoInvalido(tag, texto);
    }
}

std::string textoNativo(std::string bytes) {
    if (platform::isValidUtf8(bytes)) {
        return bytes;
    }
    // Read as Windows-1252, a UTF-8 byte order mark would turn into three letters.
    std::string_view resto = bytes;
    while (resto.starts_with("\xEF\xBB\xBF")) {
        resto.remove_prefix(3);
    }
    return platform::toUtf8(resto, platform::CodePage::Windows1252);
}

}  // namespace

void Leitor::setArquivo(std::string texto) {
    for (auto& nivel : nivel_) {
        nivel.clear();
    }
    NormalizarMarcacaoNoTexto(texto);
    nivel_[0] = std::move(texto);
    Grupo = nivel_[0];
}

const std::string& Leitor::Nivel(int nivel) const {
    static const std::string kVazio;
    return nivel >= 0 && nivel < kNiveis ? nivel_[static_cast<std::size_t>(nivel)] : kVazio;
}

std::string Leitor::rExtrai(int nivel, std::string_view tagInicio, std::string_view tagFim,
                            int ocorrencia) {
    if (nivel < 1 || nivel >= kNiveis) {
        return {};
    }
    if (tagFim.empty()) {
        tagFim = tagInicio;
    }
    std::string_view texto = nivel_[static_cast<std::size_t>(nivel - 1)];
    std::string grupo;
    bool encontrado = !tagInicio.empty();
    for (int pulados = 1; encontrado && pulados < ocorrencia; ++pulados) {
        const auto [pos, tamanho] = procurarFechamento(texto, tagFim);
        encontrado = pos != npos;
        if (encontrado) {
            texto.remove_prefix(pos + tamanho);
        }
    }
    if (encontrado) {
        const auto [fechamento, tamanhoFechamento] = procurarFechamento(texto, tagFim);
        // The opening tag is looked for only before the first closing tag.
        const std::string_view antes = texto.substr(0, fechamento);
        std::size_t abertura = npos;
        for (const char* apos : {">", " ", ":"}) {
            abertura = antes.find(marca("<", tagInicio, apos));
            if (abertura != npos) {
                break;
            }
        }
        if (fechamento != npos && abertura != npos) {
            grupo = std::string(texto.substr(abertura, fechamento + tamanhoFechamento - abertura));
        }
    }
    nivel_[static_cast<std::size_t>(nivel)] = grupo;
    Grupo = grupo;
    return grupo;
}

CampoLido Leitor::rCampo(TipoCampo tipo, std::string_view tag, std::string_view tagParada) const {
    const std::string abertura = marca("<", tag, ">");
    std::string_view texto;
    const std::size_t pos = ProcurarSemCaixa(Grupo, abertura);
    const bool parado =
        !tagParada.empty() && ProcurarSemCaixa(Grupo, marca("<", tagParada, ">")) < pos;
    if (pos != npos && !parado) {
        const std::size_t inicio = pos + abertura.size();
        const std::size_t fim = ProcurarSemCaixa(Grupo, marca("</", tag, ">"), inicio);
        if (fim != npos) {
            texto = Aparar(std::string_view(Grupo).substr(inicio, fim - inicio));
        }
    }
    return converter(tipo, tag, texto);
}

CampoLido Leitor::rCampoDoValor(TipoCampo tipo, std::string_view tag, std::string_view valor) {
    // The group's first closing tag may lie inside the value; the tag names no "<", so one
    // cannot start in the value and end in the closing tag put after it.
    const std::size_t fim =
        valor.find("</") == npos ? npos : ProcurarSemCaixa(valor, marca("</", tag, ">"));
    return converter(tipo, tag, Aparar(valor.substr(0, fim)));
}

std::string Leitor::rCampoCNPJCPF(std::string_view tagParada) const {
    std::string documento = rCampo(TipoCampo::tcStr, "CNPJ", tagParada).texto;
    if (documento.empty()) {
        documento = rCampo(TipoCampo::tcStr, "CPF", tagParada).texto;
    }
    return documento;
}

std::string Leitor::rAtributo(std::string_view atributo, std::string_view tag) const {
    const std::string_view texto = Grupo;
    if (atributo.empty()) {
        return {};
    }
    std::size_t pos = texto.find(atributo);
    if (pos == npos) {
        return {};
    }
    if (!tag.empty()) {
        if (const std::size_t posTag = texto.find(tag); posTag != npos && posTag > pos) {
            pos = texto.find(atributo, posTag);
            if (pos == npos) {
                return {};
            }
        }
    }
    const std::size_t aspa = texto.find_first_of("\"'", pos + atributo.size());
    if (aspa == npos) {
        return {};
    }
    const std::size_t fecha = texto.find(texto[aspa], aspa + 1);
    if (fecha == npos) {
        return {};
    }
    return DecodificarEntidades(texto.substr(aspa + 1, fecha - aspa - 1));
}

std::string Leitor::LerTexto(const std::filesystem::path& caminho) {
    std::string bytes;
    std::FILE* arquivo = std::fopen(caminho.c_str(), "rb");
    int erro = arquivo == nullptr ? errno : 0;
    if (arquivo != nullptr) {
        char bloco[65536];
        std::size_t lidos = 0;
        while ((lidos = std::fread(bloco, 1, sizeof bloco, arquivo)) > 0) {
            bytes.append(bloco, lidos);
        }
        // A folder opens but cannot be read: that is an error too, not an empty text.
        if (std::ferror(arquivo) != 0) {
            erro = errno != 0 ? errno : EIO;
        }
        std::fclose(arquivo);
    }
    if (erro != 0) {
        throw DFeException(fmt::format("Não foi possível ler o arquivo \"{}\": {}",
                                       caminho.string(), platform::descricaoErro(erro)));
    }
    return textoNativo(std::move(bytes));
}

std::string Leitor::TextoUtf8(std::string bytes) {
    return textoNativo(std::move(bytes));
}

std::string Leitor::LerTexto(std::istream& entrada) {
    return textoNativo(std::string(std::istreambuf_iterator<char>(entrada), {}));
}

void Leitor::CarregarArquivo(const std::filesystem::path& caminho) {
    setArquivo(LerTexto(caminho));
}

void Leitor::CarregarArquivo(std::istream& entrada) {
    setArquivo(LerTexto(entrada));
}

}  // namespace cte::xml
