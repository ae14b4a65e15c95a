#include "cte/xml/cte_reader_campos.h"

#include <string.h>

#include <charconv>
#include <limits>

#include "cte/xml/tipo_campo.h"

namespace cte::xml::leitura {

namespace {

constexpr auto npos = std::string_view::npos;

std::size_t procurar(std::string_view texto, std::string_view alvo, std::size_t desde = 0) {
    if (desde > texto.size()) {
        return npos;
    }
    const void* achado =
        ::memmem(texto.data() + desde, texto.size() - desde, alvo.data(), alvo.size());
    return achado == nullptr
               ? npos
               : static_cast<std::size_t>(static_cast<const char*>(achado) - texto.data());
}

// A tag with what comes before and after its name: "</" + tag + ">", "<" + tag + " "...
std::string marca(std::string_view antes, std::string_view tag, std::string_view depois = {}) {
    std::string texto;
    texto.reserve(antes.size() + tag.size() + depois.size());
    texto.append(antes).append(tag).append(depois);
    return texto;
}

// Where the closing tag "</tag>" starts, else "</tag:", with the length of what was found.
std::pair<std::size_t, std::size_t> fechamento(std::string_view texto, std::string_view tag) {
    for (const std::string_view depois : {">", ":"}) {
        const std::string procurada = marca("</", tag, depois);
        if (const std::size_t pos = procurar(texto, procurada); pos != npos) {
            return {pos, procurada.size()};
        }
    }
    return {npos, 0};
}

// Where the first group `tag` starts at or after `desde`, and where its closing tag ends.
std::pair<std::size_t, std::size_t> proximoGrupo(std::string_view texto, std::string_view tag,
                                                 std::size_t desde) {
    const std::string inicio = marca("<", tag);
    for (std::size_t abertura = procurar(texto, inicio, desde); abertura != npos;
         abertura = procurar(texto, inicio, abertura + 1)) {
        const std::size_t depois = abertura + inicio.size();
        if (depois < texto.size() && (texto[depois] == '>' || texto[depois] == ' ')) {
            const auto [fim, tamanho] = fechamento(texto.substr(depois), tag);
            return {abertura, fim == npos ? npos : depois + fim + tamanho};
        }
    }
    return {npos, npos};
}

// Lower case of the ASCII letters only, as the scanner compares tags.
std::string minusculas(std::string_view texto) {
    std::string resultado(texto);
    for (char& c : resultado) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return resultado;
}

}  // namespace

std::string SemGrupos(std::string_view texto, std::initializer_list<std::string_view> tags) {
    std::string resultado(texto);
    for (const std::string_view tag : tags) {
        std::size_t desde = 0;
        for (auto [inicio, fim] = proximoGrupo(resultado, tag, desde); fim != npos;
             std::tie(inicio, fim) = proximoGrupo(resultado, tag, desde)) {
            resultado.erase(inicio, fim - inicio);
            desde = inicio;
        }
    }
    return resultado;
}

Campos::Campos(Leitor& leitor, std::string_view documento, double versao)
    : leitor_(leitor), versao_(versao) {
    nivel_[0] = documento;
}

CampoLido Campos::ler(TipoCampo tipo, std::string_view tag) const {
    if (!minusculoPronto_) {
        atualMinusculo_ = minusculas(atual_);
        minusculoPronto_ = true;
    }
    // The scanner gets the group from the field on, so its own search stops at once.
    const std::size_t pos = procurar(atualMinusculo_, minusculas(marca("<", tag, ">")));
    leitor_.Grupo.assign(pos == npos ? std::string_view() : std::string_view(atual_).substr(pos));
    return leitor_.rCampo(tipo, tag);
}

std::string Campos::texto(std::string_view tag) const {
    return ler(TipoCampo::tcStr, tag).texto;
}

int Campos::inteiro(std::string_view tag) const {
    const std::int64_t valor = ler(TipoCampo::tcInt, tag).inteiro;
    return valor > std::numeric_limits<int>::max() ? 0 : static_cast<int>(valor);
}

int Campos::inteiroDoTexto(std::string_view tag) const {
    const std::string numero = texto(tag);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    return erro == std::errc() && fim == numero.data() + numero.size() ? valor : 0;
}

model::Currency Campos::moeda(std::string_view tag) const {
    return ler(TipoCampo::tcDe4, tag).moeda;
}

double Campos::numero(std::string_view tag) const {
    return ler(TipoCampo::tcDe10, tag).numero;
}

platform::TDateTime Campos::data(std::string_view tag) const {
    return ler(TipoCampo::tcDat, tag).dataHora;
}

platform::TDateTime Campos::dataHora(std::string_view tag) const {
    return ler(TipoCampo::tcDatHor, tag).dataHora;
}

platform::TDateTime Campos::hora(std::string_view tag) const {
    return ler(TipoCampo::tcHor, tag).dataHora;
}

std::string Campos::documentoDaParte() const {
    std::string documento = texto("CNPJ");
    return documento.empty() ? texto("CPF") : documento;
}

std::string Campos::atributo(std::string_view atributo, std::string_view tag) const {
    leitor_.Grupo = atual_;
    return leitor_.rAtributo(atributo, tag);
}

bool Campos::grupoApos(int nivel, std::string_view tag, std::size_t& desde) {
    if (nivel < 1 || nivel >= Leitor::kNiveis) {
        return false;
    }
    const std::string_view pai = nivel_[static_cast<std::size_t>(nivel - 1)];
    std::string_view achado;
    if (!tag.empty() && desde < pai.size()) {
        const std::string_view texto = pai.substr(desde);
        const auto [fim, tamanhoFim] = fechamento(texto, tag);
        if (fim != npos) {
            // The opening tag is looked for only before the first closing tag.
            const std::string_view antes = texto.substr(0, fim);
            std::size_t abertura = npos;
            for (const std::string_view depois : {">", " ", ":"}) {
                abertura = procurar(antes, marca("<", tag, depois));
                if (abertura != npos) {
                    break;
                }
            }
            if (abertura != npos) {
                achado = texto.substr(abertura, fim + tamanhoFim - abertura);
            }
            desde += fim + tamanhoFim;
        }
    }
    nivel_[static_cast<std::size_t>(nivel)] = achado;
    tornarAtual(achado);
    return !achado.empty();
}

void Campos::tornarAtual(std::string_view texto) {
    atual_.assign(texto);
    minusculoPronto_ = false;
}

std::string_view Campos::nivel(int nivel) const {
    return nivel >= 0 && nivel < Leitor::kNiveis ? nivel_[static_cast<std::size_t>(nivel)]
                                                 : std::string_view();
}

void Campos::voltar(int nivel, std::initializer_list<std::string_view> semSubgrupos) {
    const std::string_view grupo = this->nivel(nivel);
    if (semSubgrupos.size() == 0) {
        tornarAtual(grupo);
    } else {
        atual_ = SemGrupos(grupo, semSubgrupos);
        minusculoPronto_ = false;
    }
}

}  // namespace cte::xml::leitura
