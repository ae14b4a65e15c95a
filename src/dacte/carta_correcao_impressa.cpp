// Prepares the printed correction letter from the letter's query rows.
#include "dacte/carta_correcao_impressa.h"

#include <fmt/format.h>

#include "cte/xml/digits.h"
#include "dacte/dacte_textos.h"
#include "dacte/modelos_dacte.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace dacte {

namespace {

// Picks the party by the one-letter code in fatCons: D, R, C and P each select their own party,
// and anything else, a blank or a lower-case letter included, falls to outroTomador. The result is
// a reference into the letter, so it is valid only while that letter lives.
const ParteCarta& tomador(const CartaCorrecaoImpressa& carta) {
    if (carta.fatCons == "D") {
        return carta.destinatario;
    }
    if (carta.fatCons == "R") {
        return carta.remetente;
    }
    if (carta.fatCons == "C") {
        return carta.expedidor;
    }
    if (carta.fatCons == "P") {
        return carta.recebedor;
    }
    return carta.outroTomador;
}

// Street "RUA A", number "10" and complement "SALA 2" give "RUA A Nº10 SALA 2".
std::string endereco(const ParteCarta& parte) {
    return parte.logradouro + " Nº" + parte.numero + " " + parte.complemento;
}

std::string municipio(const ParteCarta& parte) {
    return parte.cidade + " - " + parte.uf;
}

}  // namespace

// Works on the digits alone, so stored punctuation makes no difference: "13010-100" becomes
// 13010100, cut into 13, 010 and 100, and prints as "13.010-100". With other than eight digits the
// text comes back exactly as it was given.
std::string cepDaCarta(const std::string& cep) {
    const std::string d = cte::xml::SomenteDigitos(cep);
    return d.size() == 8 ? fmt::format("{}.{}-{}", d.substr(0, 2), d.substr(2, 3), d.substr(5))
                         : cep;
}

std::string foneDaCarta(const std::string& fone) {
    return formatarFone(cte::xml::SomenteDigitos(fone));
}

std::string documentoDaCarta(const std::string& cnpjCpf) {
    return formatarCNPJCPF(cte::xml::DocumentoCNPJCPF(cnpjCpf));
}

// Fills three things in turn: variables for the emitter and the print date, a one-row dataset for
// the letter and its taker, and one row per correction. The template is merged only at the end,
// when all the data is in place.
report::PreparedReport prepararCartaCorrecao(const CartaCorrecaoImpressa& carta,
                                             platform::TDateTime agora) {
    report::DataSources dados;
    const ParteCarta& e = carta.emitente;
    dados.setVariable("RAZAO", e.nome);
    dados.setVariable("ENDERECO", endereco(e));
    dados.setVariable("BAIRRO", e.bairro);
    dados.setVariable("CEP", cepDaCarta(e.cep));
    dados.setVariable("MUNICIPIO", municipio(e));
    dados.setVariable("FONE", foneDaCarta(e.fone));
    dados.setVariable("INSCESTADUAL", e.ie);
    dados.setVariable("CNPJ", documentoDaCarta(e.cnpjCpf));
    dados.setVariable("DataImpressao", report::DateValue{agora});

    const ParteCarta& t = tomador(carta);
    // The reference points into dados. Its cells are all filled before the next dataset is added,
    // so nothing here relies on the reference outliving another add.
    report::Dataset& cabecalho = dados.add(report::Dataset(
        "CartaCorrecao",
        {"MODELO",          "SERIE_CTE",        "CODIGO_CTE",  "DATA_AUTO", "HORA_AUTO",
         "CHAVE_CTE",       "ChaveFormatada",   "AMBIENTE",    "DT_AUT",    "CCE_HORA_AUT",
         "NRO_COR",         "STATUS",           "PROT_CCE",    "CTE_SAI",   "TomadorNome",
         "TomadorEndereco", "TomadorMunicipio", "TomadorCnpj", "TomadorIe", "TomadorBairro",
         "TomadorCep",      "TomadorFone"}));
    const std::size_t i = cabecalho.appendRow();
    // A zero date means none was recorded; an empty value goes into the cell instead of the
    // calendar day that zero stands for.
    const auto data = [](platform::TDateTime valor) {
        return valor == 0 ? report::Value() : report::Value(report::DateValue{valor});
    };
    cabecalho.set(i, "MODELO", carta.modelo);
    cabecalho.set(i, "SERIE_CTE", carta.serie);
    cabecalho.set(i, "CODIGO_CTE", carta.numero);
    cabecalho.set(i, "DATA_AUTO", data(carta.dataAutorizacaoCTe));
    cabecalho.set(i, "HORA_AUTO", carta.horaAutorizacaoCTe);
    // The key is reduced to its own characters once, so the plain and the grouped cell carry the
    // same key.
    const std::string chave = cte::xml::CaracteresDaChave(carta.chave);
    cabecalho.set(i, "CHAVE_CTE", chave);
    cabecalho.set(i, "ChaveFormatada", formatarEmGruposDeQuatro(chave));
    // Only "P" in cteSai prints as production. Any other value, an empty one included, gets the
    // text without fiscal value.
    cabecalho.set(i, "AMBIENTE",
                  std::string(carta.cteSai == "P" ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    cabecalho.set(i, "DT_AUT", data(carta.dataAutorizacao));
    cabecalho.set(i, "CCE_HORA_AUT", carta.horaAutorizacao);
    cabecalho.set(i, "NRO_COR", static_cast<double>(carta.nroCor));
    cabecalho.set(i, "STATUS", static_cast<double>(carta.status));
    cabecalho.set(i, "PROT_CCE", carta.protocolo);
    cabecalho.set(i, "CTE_SAI", carta.cteSai);
    cabecalho.set(i, "TomadorNome", t.nome);
    cabecalho.set(i, "TomadorEndereco", endereco(t));
    cabecalho.set(i, "TomadorMunicipio", municipio(t));
    cabecalho.set(i, "TomadorCnpj", documentoDaCarta(t.cnpjCpf));
    // Only a wholly empty registration prints as ISENTO; any other text goes out as stored.
    cabecalho.set(i, "TomadorIe", t.ie.empty() ? std::string("ISENTO") : t.ie);
    cabecalho.set(i, "TomadorBairro", t.bairro);
    cabecalho.set(i, "TomadorCep", cepDaCarta(t.cep));
    cabecalho.set(i, "TomadorFone", foneDaCarta(t.fone));

    report::Dataset& correcoes = dados.add(
        report::Dataset("Correcoes", {"Linha", "GrupoAlterado", "CampoAlterado", "ValorAlterado"}));
    // Keeps the order of the letter's items and numbers them from 1. A letter with no items leaves
    // the dataset without rows.
    for (std::size_t n = 0; n < carta.itens.size(); ++n) {
        const std::size_t linha = correcoes.appendRow();
        correcoes.set(linha, "Linha", static_cast<double>(n + 1));
        correcoes.set(linha, "GrupoAlterado", carta.itens[n].grupo);
        // The field name is shown as an XML tag: "xObs" prints as "<xObs>".
        correcoes.set(linha, "CampoAlterado", "<" + carta.itens[n].campo + ">");
        correcoes.set(linha, "ValorAlterado", carta.itens[n].valor);
    }
    return report::prepareReport(
        report::loadTemplate(modeloInterno("CartaCorrecao.fr3"), "CARTA DE CORREÇÃO"), dados);
}

}  // namespace dacte
