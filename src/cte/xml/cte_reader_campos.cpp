// The CT-e reader's field and group access, backed by a one-pass tag index.
#include "cte/xml/cte_reader_campos.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "cte/xml/xml_text.h"

namespace cte::xml::leitura {

namespace {

constexpr auto npos = std::string_view::npos;

}  // namespace

bool Faixa::livre(std::size_t de, std::size_t ate) const {
    if (de < inicio || ate > fim) {
        return false;
    }
    return std::none_of(fora.begin(), fora.end(), [&](const auto& buraco) {
        return buraco.first < ate && de < buraco.second;
    });
}

Campos::Campos(Leitor& leitor, std::string_view documento, double versao)
    : leitor_(leitor), documento_(documento), versao_(versao), indice_(documento) {
    nivel_[0].fim = documento.size();
}

std::size_t Campos::primeira(const TagProcurada& tag, const Faixa& faixa, std::size_t desde,
                             std::size_t limite) const {
    return indice_.primeira(tag, desde, limite,
                            [&](std::size_t pos) { return faixa.livre(pos, pos + tag.tamanho()); });
}

std::pair<std::size_t, std::size_t> Campos::fechamento(const Faixa& faixa, std::string_view tag,
                                                       std::size_t desde) const {
    for (const char depois : {'>', ':'}) {
        const TagProcurada procurada{tag, depois, true};
        if (const std::size_t pos = primeira(procurada, faixa, desde, faixa.fim); pos != npos) {
            return {pos, procurada.tamanho()};
        }
    }
    return {npos, 0};
}

std::string Campos::trecho(const Faixa& faixa, std::size_t de, std::size_t ate) const {
    std::string texto;
    for (std::size_t pos = de; pos < ate;) {
        std::size_t livreAte = ate;
        bool pulou = false;
        for (const auto& [inicio, fim] : faixa.fora) {
            if (inicio <= pos && pos < fim) {
                pos = fim;
                pulou = true;
                break;
            }
            if (inicio > pos) {
                livreAte = std::min(livreAte, inicio);
            }
        }
        if (!pulou) {
            texto.append(documento_.substr(pos, livreAte - pos));
            pos = livreAte;
        }
    }
    return texto;
}

std::size_t Campos::fechamentoDoCampo(std::string_view tag, std::size_t inicio) const {
    // Nearly always the next tag after the value: no lookup needed.
    const TagProcurada fechamento{tag, '>', true, true};
    const std::size_t proxima = documento_.find('<', inicio);
    if (proxima != npos && proxima < atual_.fim && indice_.confere(fechamento, proxima) &&
        atual_.livre(proxima, proxima + fechamento.tamanho())) {
        return proxima;
    }
    return primeira(fechamento, atual_, inicio, atual_.fim);
}

CampoLido Campos::ler(TipoCampo tipo, std::string_view tag) const {
    const TagProcurada abertura{tag, '>', false, true};
    const std::size_t posAbertura = primeira(abertura, atual_, atual_.inicio, atual_.fim);
    if (posAbertura == npos) {
        return {};
    }
    const std::size_t inicio = posAbertura + abertura.tamanho();
    const std::size_t fim = fechamentoDoCampo(tag, inicio);
    if (fim == npos) {
        return {};
    }
    // A value with nothing left out of it is read where it stands.
    std::string comBuracos;
    std::string_view bruto = documento_.substr(inicio, fim - inicio);
    if (!atual_.livre(inicio, fim)) {
        comBuracos = trecho(atual_, inicio, fim);
        bruto = comBuracos;
    }
    if (tipo == TipoCampo::tcStr) {
        CampoLido campo;
        campo.texto = DecodificarEntidades(Aparar(bruto));
        return campo;
    }
    // The scanner converts the field by its type, as from a group that holds only the field.
    return Leitor::rCampoDoValor(tipo, tag, bruto);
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
    leitor_.Grupo = trecho(atual_, atual_.inicio, atual_.fim);
    return leitor_.rAtributo(atributo, tag);
}

bool Campos::grupoApos(int nivel, std::string_view tag, std::size_t& desde) {
    if (nivel < 1 || nivel >= Leitor::kNiveis) {
        return false;
    }
    const Faixa& pai = nivel_[static_cast<std::size_t>(nivel - 1)];
    Faixa achada;
    if (!tag.empty() && pai.inicio + desde < pai.fim) {
        const std::size_t inicio = pai.inicio + desde;
        const auto [fim, tamanhoFim] = fechamento(pai, tag, inicio);
        if (fim != npos) {
            // The opening tag is looked for only before the first closing tag.
            std::size_t abertura = npos;
            for (const char depois : {'>', ' ', ':'}) {
                abertura = primeira({tag, depois}, pai, inicio, fim);
                if (abertura != npos) {
                    break;
                }
            }
            if (abertura != npos) {
                achada.inicio = abertura;
                achada.fim = fim + tamanhoFim;
                for (const auto& buraco : pai.fora) {
                    if (buraco.first < achada.fim && achada.inicio < buraco.second) {
                        achada.fora.push_back(buraco);
                    }
                }
            }
            desde = fim + tamanhoFim - pai.inicio;
        }
    }
    nivel_[static_cast<std::size_t>(nivel)] = achada;
    atual_ = std::move(achada);
    return !atual_.vazia();
}

std::string Campos::textoDoNivel(int nivel) const {
    if (nivel < 0 || nivel >= Leitor::kNiveis) {
        return {};
    }
    const Faixa& faixa = nivel_[static_cast<std::size_t>(nivel)];
    return trecho(faixa, faixa.inicio, faixa.fim);
}

void Campos::deixarFora(Faixa& faixa, std::initializer_list<std::string_view> subgrupos) const {
    for (const std::string_view tag : subgrupos) {
        for (std::size_t desde = faixa.inicio;;) {
            const std::size_t abertura = std::min(primeira({tag, '>'}, faixa, desde, faixa.fim),
                                                  primeira({tag, ' '}, faixa, desde, faixa.fim));
            if (abertura == npos) {
                break;
            }
            // The closing tag is looked for from the character after the name.
            const auto [fim, tamanhoFim] = fechamento(faixa, tag, abertura + tag.size() + 1);
            if (fim == npos) {
                break;
            }
            faixa.fora.emplace_back(abertura, fim + tamanhoFim);
            desde = fim + tamanhoFim;
        }
    }
}

void Campos::voltar(int nivel, std::initializer_list<std::string_view> semSubgrupos) {
    if (nivel < 0 || nivel >= Leitor::kNiveis) {
        atual_ = {};
        return;
    }
    atual_ = nivel_[static_cast<std::size_t>(nivel)];
    deixarFora(atual_, semSubgrupos);
}

void Campos::excluir(int nivel, std::initializer_list<std::string_view> subgrupos) {
    if (nivel >= 0 && nivel < Leitor::kNiveis) {
        deixarFora(nivel_[static_cast<std::size_t>(nivel)], subgrupos);
    }
}

}  // namespace cte::xml::leitura
