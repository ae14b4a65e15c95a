#include "cte/xml/cte_reader_campos.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "cte/xml/tipo_campo.h"

namespace cte::xml::leitura {

namespace {

constexpr auto npos = std::string_view::npos;

// Where the first group `tag` starts at or after `desde`, and where its closing tag ends.
std::pair<std::size_t, std::size_t> proximoGrupo(std::string_view texto, std::string_view tag,
                                                 std::size_t desde) {
    const std::string fechamento = fmt::format("</{}>", tag);
    for (std::size_t abertura = texto.find(fmt::format("<{}", tag), desde); abertura != npos;
         abertura = texto.find(fmt::format("<{}", tag), abertura + 1)) {
        const std::size_t depois = abertura + 1 + tag.size();
        if (depois < texto.size() && (texto[depois] == '>' || texto[depois] == ' ')) {
            const std::size_t fim = texto.find(fechamento, depois);
            return {abertura, fim == npos ? npos : fim + fechamento.size()};
        }
    }
    return {npos, npos};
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

std::string Campos::texto(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcStr, tag).texto;
}

int Campos::inteiro(std::string_view tag) const {
    const std::int64_t valor = leitor_.rCampo(TipoCampo::tcInt, tag).inteiro;
    return valor > std::numeric_limits<int>::max() ? 0 : static_cast<int>(valor);
}

int Campos::inteiroDoTexto(std::string_view tag) const {
    const std::string numero = texto(tag);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    return erro == std::errc() && fim == numero.data() + numero.size() ? valor : 0;
}

model::Currency Campos::moeda(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcDe4, tag).moeda;
}

double Campos::numero(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcDe10, tag).numero;
}

platform::TDateTime Campos::data(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcDat, tag).dataHora;
}

platform::TDateTime Campos::dataHora(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcDatHor, tag).dataHora;
}

platform::TDateTime Campos::hora(std::string_view tag) const {
    return leitor_.rCampo(TipoCampo::tcHor, tag).dataHora;
}

std::string Campos::documento() const {
    return leitor_.rCampoCNPJCPF();
}

bool Campos::grupo(int nivel, std::string_view tag, int ocorrencia) {
    return !leitor_.rExtrai(nivel, tag, {}, ocorrencia).empty();
}

void Campos::voltar(int nivel, std::initializer_list<std::string_view> semSubgrupos) {
    leitor_.Grupo = semSubgrupos.size() == 0 ? leitor_.Nivel(nivel)
                                             : SemGrupos(leitor_.Nivel(nivel), semSubgrupos);
}

}  // namespace cte::xml::leitura
