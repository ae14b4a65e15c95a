// Records the voidings of numbering in SICTEINU and marks the voided bills.
#include "records/inutilizacao.h"

#include <fmt/format.h>

#include "db/tables.h"
#include "records/carimbo_usuario.h"
#include "records/chaves.h"

namespace records {

namespace {

// SICTEINU keeps what fits its columns: a longer value would make the host's database refuse
// the whole row after the authority has already voided the range.
std::string cabeEm(std::string_view campo, std::string_view texto) {
    for (const db::CampoHost& coluna : db::tabelaHost("SICTEINU").campos) {
        if (coluna.nome == campo) {
            return platform::PrimeirosCaracteres(texto, static_cast<std::size_t>(coluna.largura));
        }
    }
    return std::string(texto);
}

db::Date dataDe(platform::TDateTime valor) {
    const platform::DateTimeParts partes = platform::decodeDateTime(valor);
    return {partes.year, partes.month, partes.day};
}

// The row the host registered for the range, or the one of an earlier voiding.
std::unique_ptr<db::ResultSet> linhaInutilizacao(db::Backend& banco, std::string_view colunas,
                                                 std::string_view inicial, std::string_view serie) {
    return banco.select(fmt::format("SELECT {0} FROM SICTEINU WHERE CODCTE_INI = {1} AND "
                                    "SERIE_CTE = {1}",
                                    colunas, kTextoLivre),
                        {std::string(inicial), std::string(serie)});
}

void gravarSICTEINU(db::Backend& banco, db::Banco tipo, const InutilizacaoHomologada& dados) {
    const std::string protocolo = cabeEm("PROTOCOLO", dados.protocolo);
    if (banco.execute(fmt::format("UPDATE SICTEINU SET PROTOCOLO = ? WHERE CODCTE_INI = {0} AND "
                                  "SERIE_CTE = {0} AND (PROTOCOLO IS NULL OR PROTOCOLO = '')",
                                  kTextoLivre),
                      {protocolo, dados.numeroInicial, dados.serie}) > 0) {
        return;
    }
    const platform::TDateTime momento = dados.recebimento != 0 ? dados.recebimento : dados.agora;
    std::vector<db::Value> valores{cabeEm("CODCTE_INI", dados.numeroInicial),
                                   cabeEm("CODCTE_FIM", dados.numeroFinal),
                                   cabeEm("SERIE_CTE", dados.serie),
                                   cabeEm("ANO", dados.ano),
                                   cabeEm("MOTIVO", dados.justificativa),
                                   dataDe(momento),
                                   platform::formatDateTime("hh:nn:ss", momento),
                                   cabeEm("MODELOCTE", dados.modelo),
                                   protocolo,
                                   cabeEm("VERSAO", dados.versao),
                                   cabeEm("AMBIENTE", dados.ambiente)};
    std::string colunas =
        "CODCTE_INI, CODCTE_FIM, SERIE_CTE, ANO, MOTIVO, DT_INUT, HORA, MODELOCTE, PROTOCOLO, "
        "VERSAO, AMBIENTE";
    if (tipo == db::Banco::Firebird) {
        colunas += ", USUARIO";
        valores.emplace_back(cabeEm("USUARIO", CarimboUsuario(dados.codigoUsuario, dados.agora)));
    }
    std::string marcadores = "?";
    for (std::size_t i = 1; i < valores.size(); ++i) {
        marcadores += ", ?";
    }
    banco.execute(fmt::format("INSERT INTO SICTEINU ({}) VALUES ({})", colunas, marcadores),
                  valores);
}

void marcarConhecimentos(db::Backend& banco, db::Banco tipo, const InutilizacaoHomologada& dados) {
    const std::string& inicial = dados.numeroInicial;
    const std::string& final = dados.numeroFinal;
    const std::string serie = ZerosEsquerda(dados.serie, 3);
    if (inicial <= final) {
        banco.execute(
            fmt::format("UPDATE SICRTC SET SITUAC_CTE = 'I' WHERE CODIGO_CRT BETWEEN {0} AND {0} "
                        "AND SERIE_CRT = {0}",
                        kTextoLivre),
            {inicial, final, serie});
    } else if (tipo == db::Banco::Firebird) {
        banco.execute(fmt::format("UPDATE SICRTC SET SITUAC_CTE = 'I' WHERE CODIGO_CRT = {0} AND "
                                  "SERIE_CRT = {0}",
                                  kTextoLivre),
                      {inicial, serie});
    }
}

}  // namespace

std::optional<std::string> motivoInutilizacao(db::Backend& banco, std::string_view inicial,
                                              std::string_view serie) {
    auto linha = linhaInutilizacao(banco, "MOTIVO", inicial, serie);
    if (!linha->next()) {
        return std::nullopt;
    }
    return linha->text("MOTIVO");
}

std::vector<ConhecimentoInutilizavel> conhecimentosInutilizaveis(db::Backend& banco, db::Banco tipo,
                                                                 std::string_view serieEmpresa) {
    std::unique_ptr<db::ResultSet> linhas;
    if (tipo == db::Banco::Dbf) {
        linhas = banco.select(
            fmt::format("SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE NOT EXISTS (SELECT 1 "
                        "FROM SICTEREG WHERE CODIGO_CTE = '000' || SICRTC.CODIGO_CRT AND "
                        "SERIE_CTE = SICRTC.SERIE_CRT) AND (SITUAC_CTE IS NULL OR SITUAC_CTE <> "
                        "'I') AND SERIE_CRT = {} ORDER BY CODIGO_CRT DESC, SERIE_CRT DESC",
                        kTextoLivre),
            {std::string(serieEmpresa)});
    } else {
        linhas = banco.select(
            "SELECT CODIGO_CRT, SERIE_CRT FROM SICRTC WHERE SITUAC_CTE IS NULL OR SITUAC_CTE = "
            "'' OR SITUAC_CTE = 'X' ORDER BY CODIGO_CRT DESC");
    }
    std::vector<ConhecimentoInutilizavel> conhecimentos;
    while (linhas->next()) {
        conhecimentos.push_back({linhas->text("CODIGO_CRT"), linhas->text("SERIE_CRT")});
    }
    return conhecimentos;
}

std::optional<InutilizacaoFeita> inutilizacaoFeita(db::Backend& banco, std::string_view inicial,
                                                   std::string_view final, std::string_view serie) {
    auto linha = banco.select(
        fmt::format("SELECT DT_INUT FROM SICTEINU WHERE CODCTE_INI = {0} AND CODCTE_FIM = {0} "
                    "AND SERIE_CTE = {0} AND PROTOCOLO IS NOT NULL AND PROTOCOLO <> ''",
                    kTextoLivre),
        {std::string(inicial), std::string(final), std::string(serie)});
    if (!linha->next()) {
        return std::nullopt;
    }
    return InutilizacaoFeita{linha->date("DT_INUT")};
}

bool contingenciaNaFaixa(db::Backend& banco, std::string_view inicial, std::string_view final) {
    return banco
        .select(fmt::format("SELECT CODIGO_CRT FROM SICRTC WHERE CODIGO_CRT BETWEEN {0} AND {0} "
                            "AND CTE_CONTIG = 'S'",
                            kTextoLivre),
                {std::string(inicial), std::string(final)})
        ->next();
}

bool usadoNaFaixa(db::Backend& banco, db::Banco tipo, std::string_view inicial,
                  std::string_view final, std::string_view serie) {
    const std::vector<db::Value> de = chaveConhecimento(tipo, inicial, serie);
    const std::vector<db::Value> ate = chaveConhecimento(tipo, final, serie);
    const bool autorizado =
        banco
            .select(fmt::format("SELECT CODIGO_CRT FROM SICRTC WHERE CODIGO_CRT BETWEEN {0} AND "
                                "{0} AND SERIE_CRT = {0} AND SITUAC_CTE = 'A'",
                                kTextoLivre),
                    {de[0], ate[0], de[1]})
            ->next();
    return autorizado ||
           banco
               .select(
                   fmt::format("SELECT CODIGO_CTE FROM SICTEREG WHERE CODIGO_CTE BETWEEN {0} "
                               "AND {0} AND SERIE_CTE = {0}",
                               kTextoLivre),
                   {ZerosEsquerda(inicial, 9), ZerosEsquerda(final, 9), ZerosEsquerda(serie, 3)})
               ->next();
}

std::optional<OrigemInutilizacao> conhecimentoInutilizado(db::Backend& banco, db::Banco tipo,
                                                          std::string_view inicial,
                                                          std::string_view serie) {
    auto linha = banco.select("SELECT MOD_FRE, DATA_CRT, CTE_SAI FROM SICRTC" + ondeConhecimento(),
                              chaveConhecimento(tipo, inicial, serie));
    if (!linha->next()) {
        return std::nullopt;
    }
    return OrigemInutilizacao{linha->text("MOD_FRE"), linha->text("CTE_SAI"),
                              linha->date("DATA_CRT")};
}

std::optional<OrigemInutilizacao> inutilizacaoCadastrada(db::Backend& banco,
                                                         std::string_view inicial,
                                                         std::string_view serie) {
    auto linha = linhaInutilizacao(banco, "MODELOCTE, DT_INUT, AMBIENTE", inicial, serie);
    if (!linha->next()) {
        return std::nullopt;
    }
    return OrigemInutilizacao{linha->text("MODELOCTE"), linha->text("AMBIENTE"),
                              linha->date("DT_INUT")};
}

void registrarInutilizacao(db::Backend& banco, db::Banco tipo,
                           const InutilizacaoHomologada& inutilizacao) {
    gravarSICTEINU(banco, tipo, inutilizacao);
    marcarConhecimentos(banco, tipo, inutilizacao);
}

}  // namespace records
