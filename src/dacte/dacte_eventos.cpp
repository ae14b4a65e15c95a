// Fills the datasets of the event and number-voiding prints.
#include "dacte/dacte_eventos.h"

#include <fmt/format.h>

#include "cte/xml/digits.h"
#include "dacte/dacte_textos.h"

namespace dacte {

using report::Dataset;
using report::DateValue;

namespace {

std::string ambiente(cte::model::TipoAmbiente tpAmb) {
    return tpAmb == cte::model::TipoAmbiente::taProducao ? "PRODUÇÃO"
                                                         : "HOMOLOGAÇÃO - SEM VALOR FISCAL";
}

std::string descricaoTipo(const DadosEvento& evento) {
    switch (evento.tipo) {
        case TipoEventoImpresso::CartaCorrecao:
            return "CARTA DE CORREÇÃO ELETRÔNICA";
        case TipoEventoImpresso::Cancelamento:
            return "CANCELAMENTO";
        case TipoEventoImpresso::Outro:
            break;
    }
    return evento.DescEvento;
}

report::Value dataOuVazio(platform::TDateTime valor) {
    return valor == 0 ? report::Value() : report::Value(DateValue{valor});
}

std::string trecho(const std::string& chave, std::size_t inicio, std::size_t tamanho) {
    return chave.size() >= inicio + tamanho ? chave.substr(inicio, tamanho) : std::string();
}

}  // namespace

Dataset datasetEventos() {
    return Dataset("Eventos", {"DescricaoTipoEvento",
                               "Modelo",
                               "Serie",
                               "Numero",
                               "MesAno",
                               "Barras",
                               "ChaveAcesso",
                               "cOrgao",
                               "tpAmb",
                               "dhEvento",
                               "TipoEvento",
                               "DescEvento",
                               "nSeqEvento",
                               "versaoEvento",
                               "cStat",
                               "xMotivo",
                               "nProt",
                               "dhRegEvento",
                               "xJust",
                               "xCondUso",
                               "grupoAlterado",
                               "campoAlterado",
                               "valorAlterado",
                               "nroItemAlterado"});
}

Dataset datasetInutilizacao() {
    return Dataset("Inutilizacao",
                   {"ID", "CNPJ", "nProt", "Modelo", "Serie", "Ano", "nCTIni", "nCTFin", "xJust",
                    "versao", "TpAmb", "verAplic", "cStat", "xMotivo", "cUF", "dhRecbto"});
}

report::DataSources dadosEvento(const DadosEvento& evento, platform::TDateTime impressao) {
    report::DataSources dados;
    Dataset& eventos = dados.add(datasetEventos());
    const std::string chave = cte::xml::CaracteresDaChave(evento.chave);
    // A row per correction; an event without corrections still prints once.
    const std::size_t linhas = std::max<std::size_t>(1, evento.correcoes.size());
    for (std::size_t i = 0; i < linhas; ++i) {
        const std::size_t linha = eventos.appendRow();
        const auto set = [&](std::string_view campo, report::Value valor) {
            eventos.set(linha, campo, std::move(valor));
        };
        set("DescricaoTipoEvento", descricaoTipo(evento));
        set("Modelo", trecho(chave, 20, 2));
        set("Serie", trecho(chave, 22, 3));
        set("Numero", trecho(chave, 25, 9));
        set("MesAno", trecho(chave, 4, 2) + "/" + trecho(chave, 2, 2));
        set("Barras", chave);
        set("ChaveAcesso", formatarEmGruposDeQuatro(chave));
        set("cOrgao", static_cast<double>(evento.cOrgao));
        set("tpAmb", ambiente(evento.tpAmb));
        set("dhEvento", dataOuVazio(evento.dhEvento));
        set("TipoEvento", evento.TipoEvento);
        set("DescEvento", evento.DescEvento);
        set("nSeqEvento", static_cast<double>(evento.nSeqEvento));
        set("versaoEvento", evento.versaoEvento);
        set("cStat", static_cast<double>(evento.cStat));
        set("xMotivo", evento.xMotivo);
        set("nProt", evento.nProt);
        set("dhRegEvento", dataOuVazio(evento.dhRegEvento));
        set("xJust", evento.xJust);
        set("xCondUso", evento.xCondUso);
        if (i < evento.correcoes.size()) {
            const CorrecaoEvento& correcao = evento.correcoes[i];
            set("grupoAlterado", correcao.grupoAlterado);
            set("campoAlterado", correcao.campoAlterado);
            set("valorAlterado", correcao.valorAlterado);
            set("nroItemAlterado", static_cast<double>(correcao.nroItemAlterado));
        }
    }
    dados.setVariable("DataImpressao", DateValue{impressao});
    return dados;
}

report::DataSources dadosInutilizacao(const DadosInutilizacao& inutilizacao,
                                      platform::TDateTime impressao) {
    report::DataSources dados;
    Dataset& dataset = dados.add(datasetInutilizacao());
    const std::size_t linha = dataset.appendRow();
    const auto set = [&](std::string_view campo, report::Value valor) {
        dataset.set(linha, campo, std::move(valor));
    };
    set("ID", inutilizacao.ID);
    set("CNPJ", formatarCNPJCPF(inutilizacao.CNPJ));
    set("nProt", inutilizacao.nProt);
    set("Modelo", static_cast<double>(inutilizacao.Modelo));
    set("Serie", static_cast<double>(inutilizacao.Serie));
    set("Ano", static_cast<double>(inutilizacao.Ano));
    set("nCTIni", static_cast<double>(inutilizacao.nCTIni));
    set("nCTFin", static_cast<double>(inutilizacao.nCTFin));
    set("xJust", inutilizacao.xJust);
    set("versao", inutilizacao.versao);
    set("TpAmb", ambiente(inutilizacao.tpAmb));
    set("verAplic", inutilizacao.verAplic);
    set("cStat", static_cast<double>(inutilizacao.cStat));
    set("xMotivo", inutilizacao.xMotivo);
    set("cUF", fmt::format("{:02d}", inutilizacao.cUF));
    set("dhRecbto", dataOuVazio(inutilizacao.dhRecbto));
    dados.setVariable("DataImpressao", DateValue{impressao});
    return dados;
}

}  // namespace dacte
