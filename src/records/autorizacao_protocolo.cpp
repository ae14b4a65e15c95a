// Records an authorisation taken from a portal-saved XML on SICRTC and SICTEREG.
#include "records/autorizacao_protocolo.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "records/chaves.h"

namespace records {

namespace {

db::Value dataDe(platform::TDateTime momento) {
    if (momento == 0) {
        return {};
    }
    const platform::DateTimeParts partes = platform::decodeDateTime(momento);
    return db::Date{partes.year, partes.month, partes.day};
}

std::vector<db::Value> junto(std::vector<db::Value> valores, std::vector<db::Value> chave) {
    for (db::Value& valor : chave) {
        valores.push_back(std::move(valor));
    }
    return valores;
}

std::int64_t proximoNumeroRegistro(db::Backend& banco, db::Banco tipo, std::string_view numero,
                                   std::string_view serie) {
    if (tipo == db::Banco::Firebird) {
        auto conhecimento = banco.select("SELECT NO_REG FROM SICRTC" + ondeConhecimento(),
                                         chaveConhecimento(tipo, numero, serie));
        return conhecimento->next() ? conhecimento->integer("NO_REG") : 0;
    }
    auto maior = banco.select("SELECT MAX(NO_REG) AS NO_REG FROM SICTEREG");
    return (maior->next() ? maior->integer("NO_REG") : 0) + 1;
}

}  // namespace

RegistroProtocolo registrarProtocoloSalvo(db::Backend& banco, db::Banco tipo,
                                          std::string_view numero, std::string_view serie,
                                          const ProtocoloSalvo& protocolo) {
    const bool dbf = tipo == db::Banco::Dbf;
    const db::Value data = dataDe(protocolo.recebimento);
    const std::string hora = protocolo.recebimento == 0
                                 ? std::string()
                                 : platform::formatDateTime("hh:nn:ss", protocolo.recebimento);
    RegistroProtocolo resultado;
    try {
        auto registro = banco.select("SELECT NO_REG FROM SICTEREG" + ondeRegistro(),
                                     chaveRegistro(numero, serie));
        resultado.registroNovo = !registro->next();
        if (!resultado.registroNovo) {
            banco.execute(
                std::string("UPDATE SICTEREG SET CHAVE = ?, PROT_CTE = ?, LOTE = '10', ") +
                    (dbf ? "RECIBO = '', " : "") +
                    "DATA_AUTO = ?, HORA_AUTO = ?, MENSAGEM = ?, ASSINAT = ?" + ondeRegistro(),
                junto({protocolo.chave, protocolo.protocolo, data, hora, protocolo.motivo,
                       protocolo.assinatura},
                      chaveRegistro(numero, serie)));
        }
    } catch (const std::exception& falha) {
        resultado.erro =
            std::string("Erro ao atualizar a autorização do CT-e! Erro: ") + falha.what();
        return resultado;
    }
    try {
        // Numbered and added in one step for other writers of SICTEREG; the rest of the
        // recording waits for busy tables as long as that lock does.
        const auto reserva = banco.reservarInclusao("SICTEREG");
        if (resultado.registroNovo) {
            banco.execute(
                std::string("INSERT INTO SICTEREG (NO_REG, CODIGO_CTE, SERIE_CTE, LOTE, "
                            "CHAVE_CTE, CHAVE, MENSAGEM, PROT_CTE, ASSINAT, DATA_AUTO, HORA_AUTO") +
                    (dbf ? ", RECIBO) VALUES (?, ?, ?, '10', ?, ?, ?, ?, ?, ?, ?, '')"
                         : ") VALUES (?, ?, ?, '10', ?, ?, ?, ?, ?, ?, ?)"),
                {proximoNumeroRegistro(banco, tipo, numero, serie), ZerosEsquerda(numero, 9),
                 ZerosEsquerda(serie, 3),
                 protocolo.chave.size() >= 43 ? protocolo.chave.substr(34, 9) : std::string(),
                 protocolo.chave, protocolo.motivo, protocolo.protocolo, protocolo.assinatura, data,
                 hora});
        }
        banco.execute("UPDATE SICRTC SET SITUAC_CTE = 'A'" + ondeConhecimento() +
                          " AND (SITUAC_CTE IS NULL OR SITUAC_CTE <> 'A')",
                      chaveConhecimento(tipo, numero, serie));
    } catch (const std::exception& falha) {
        resultado.erro = std::string("Erro ao salvar a autorização do CT-e! Erro: ") + falha.what();
        return resultado;
    }
    resultado.gravado = true;
    return resultado;
}

}  // namespace records
