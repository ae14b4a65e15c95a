// What the simulated authority remembers, in SQLite, so a restart still finds each CT-e.
#include "estado_autoridade.h"

#include <stdexcept>

namespace simulador {

// One prepared statement with bound parameters: request data never becomes SQL text.
class EstadoAutoridade::Comando {
  public:
    Comando(sqlite3* banco, const char* sql) : banco_(banco) {
        if (sqlite3_prepare_v2(banco, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("Estado do simulador: ") + sqlite3_errmsg(banco));
    }
    ~Comando() { sqlite3_finalize(stmt_); }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    Comando& texto(int i, const std::string& valor) {
        sqlite3_bind_text(stmt_, i, valor.data(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Comando& inteiro(int i, long long valor) {
        sqlite3_bind_int64(stmt_, i, valor);
        return *this;
    }
    // True while there is a row.
    bool passo() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("Estado do simulador: ") + sqlite3_errmsg(banco_));
        return false;
    }
    std::string coluna(int i) const {
        const auto* p = sqlite3_column_text(stmt_, i);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
                 : std::string();
    }
    long long colunaInteira(int i) const { return sqlite3_column_int64(stmt_, i); }

  private:
    sqlite3* banco_;
    sqlite3_stmt* stmt_ = nullptr;
};

EstadoAutoridade::EstadoAutoridade(const std::filesystem::path& pasta) {
    std::filesystem::create_directories(pasta);
    if (sqlite3_open((pasta / "autoridade.sqlite").c_str(), &banco_) != SQLITE_OK) {
        std::string erro = sqlite3_errmsg(banco_);
        sqlite3_close(banco_);
        throw std::runtime_error("Não foi possível abrir o estado do simulador: " + erro);
    }
    sqlite3_busy_timeout(banco_, 5000);
    executar(R"(
        CREATE TABLE IF NOT EXISTS sequencia(nome TEXT PRIMARY KEY, valor INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS cte(chave TEXT PRIMARY KEY, numero TEXT NOT NULL,
            protocolo TEXT NOT NULL, cancelado INTEGER NOT NULL DEFAULT 0,
            recibo TEXT NOT NULL DEFAULT '', dhemi TEXT NOT NULL DEFAULT '');
        CREATE TABLE IF NOT EXISTS recibo(nrec TEXT PRIMARY KEY, tpamb INTEGER NOT NULL,
            protocolos TEXT NOT NULL, consultas INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE IF NOT EXISTS evento(chave TEXT, tpevento TEXT, nseq TEXT, proc TEXT,
            ordem INTEGER PRIMARY KEY AUTOINCREMENT, UNIQUE(chave, tpevento, nseq));
        CREATE TABLE IF NOT EXISTS inutilizacao(cnpj TEXT, modelo TEXT, serie TEXT, ano TEXT,
            inicio INTEGER, fim INTEGER);
    )");
    // A folder kept from before the receipt was stored with the CT-e.
    if (!Comando(banco_, "SELECT 1 FROM pragma_table_info('cte') WHERE name = 'recibo'").passo())
        executar("ALTER TABLE cte ADD COLUMN recibo TEXT NOT NULL DEFAULT ''");
    if (!Comando(banco_, "SELECT 1 FROM pragma_table_info('cte') WHERE name = 'dhemi'").passo())
        executar("ALTER TABLE cte ADD COLUMN dhemi TEXT NOT NULL DEFAULT ''");
}

EstadoAutoridade::~EstadoAutoridade() {
    sqlite3_close(banco_);
}

void EstadoAutoridade::executar(const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(banco_, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        std::string texto = erro ? erro : "";
        sqlite3_free(erro);
        throw std::runtime_error("Estado do simulador: " + texto);
    }
}

long long EstadoAutoridade::Proximo(const std::string& sequencia) {
    Comando(banco_,
            "INSERT INTO sequencia(nome, valor) VALUES(?1, 1) "
            "ON CONFLICT(nome) DO UPDATE SET valor = valor + 1")
        .texto(1, sequencia)
        .passo();
    Comando c(banco_, "SELECT valor FROM sequencia WHERE nome = ?1");
    c.texto(1, sequencia).passo();
    return c.colunaInteira(0);
}

// Emitter CNPJ, model, series and number: positions 7-20, 21-22, 23-25 and 26-34 of the key.
static std::string numeroDaChave(const std::string& chave) {
    return chave.size() == 44 ? chave.substr(6, 28) : chave;
}

std::optional<CTeAutorizado> EstadoAutoridade::BuscarCTe(const std::string& chave) {
    Comando c(banco_, "SELECT protocolo, cancelado, recibo, dhemi FROM cte WHERE chave = ?1");
    if (!c.texto(1, chave).passo())
        return std::nullopt;
    return CTeAutorizado{chave, c.coluna(0), c.colunaInteira(1) != 0, c.coluna(2), c.coluna(3)};
}

std::optional<CTeAutorizado> EstadoAutoridade::MesmoNumero(const std::string& chave) {
    Comando c(banco_,
              "SELECT chave, protocolo, cancelado, recibo, dhemi FROM cte WHERE numero = ?1 AND "
              "chave <> ?2");
    if (!c.texto(1, numeroDaChave(chave)).texto(2, chave).passo())
        return std::nullopt;
    return CTeAutorizado{c.coluna(0), c.coluna(1), c.colunaInteira(2) != 0, c.coluna(3),
                         c.coluna(4)};
}

void EstadoAutoridade::GuardarCTe(const std::string& chave, const std::string& recibo,
                                  const std::string& protocolo, const std::string& dhEmi) {
    Comando(banco_,
            "INSERT INTO cte(chave, numero, protocolo, recibo, dhemi) VALUES(?1, ?2, ?3, ?4, ?5)")
        .texto(1, chave)
        .texto(2, numeroDaChave(chave))
        .texto(3, protocolo)
        .texto(4, recibo)
        .texto(5, dhEmi)
        .passo();
}

void EstadoAutoridade::MarcarCancelado(const std::string& chave) {
    Comando(banco_, "UPDATE cte SET cancelado = 1 WHERE chave = ?1").texto(1, chave).passo();
}

void EstadoAutoridade::GuardarRecibo(const std::string& recibo, int tpAmb,
                                     const std::string& protocolos) {
    Comando(banco_, "INSERT INTO recibo(nrec, tpamb, protocolos) VALUES(?1, ?2, ?3)")
        .texto(1, recibo)
        .inteiro(2, tpAmb)
        .texto(3, protocolos)
        .passo();
}

std::optional<std::pair<std::string, int>> EstadoAutoridade::ConsultarRecibo(
    const std::string& recibo, int tpAmb) {
    Comando c(banco_, "SELECT protocolos, consultas FROM recibo WHERE nrec = ?1 AND tpamb = ?2");
    if (!c.texto(1, recibo).inteiro(2, tpAmb).passo())
        return std::nullopt;
    auto resultado = std::make_pair(c.coluna(0), static_cast<int>(c.colunaInteira(1)));
    Comando(banco_, "UPDATE recibo SET consultas = consultas + 1 WHERE nrec = ?1")
        .texto(1, recibo)
        .passo();
    return resultado;
}

bool EstadoAutoridade::EventoExiste(const std::string& chave, const std::string& tpEvento,
                                    const std::string& nSeq) {
    Comando c(banco_, "SELECT 1 FROM evento WHERE chave = ?1 AND tpevento = ?2 AND nseq = ?3");
    return c.texto(1, chave).texto(2, tpEvento).texto(3, nSeq).passo();
}

void EstadoAutoridade::GuardarEvento(const std::string& chave, const std::string& tpEvento,
                                     const std::string& nSeq, const std::string& procEvento) {
    Comando(banco_, "INSERT INTO evento(chave, tpevento, nseq, proc) VALUES(?1, ?2, ?3, ?4)")
        .texto(1, chave)
        .texto(2, tpEvento)
        .texto(3, nSeq)
        .texto(4, procEvento)
        .passo();
}

std::vector<std::string> EstadoAutoridade::Eventos(const std::string& chave) {
    Comando c(banco_, "SELECT proc FROM evento WHERE chave = ?1 ORDER BY ordem");
    c.texto(1, chave);
    std::vector<std::string> eventos;
    while (c.passo())
        eventos.push_back(c.coluna(0));
    return eventos;
}

std::optional<EventoRegistrado> EstadoAutoridade::EPECDoNumero(const std::string& chave) {
    Comando c(banco_,
              "SELECT chave, proc FROM evento WHERE tpevento = '110113' AND "
              "substr(chave, 7, 28) = ?1 ORDER BY ordem");
    if (!c.texto(1, numeroDaChave(chave)).passo())
        return std::nullopt;
    return EventoRegistrado{c.coluna(0), c.coluna(1)};
}

bool EstadoAutoridade::GuardarInutilizacao(const std::string& cnpj, const std::string& modelo,
                                           const std::string& serie, const std::string& ano,
                                           long long inicio, long long fim) {
    Comando c(banco_,
              "SELECT 1 FROM inutilizacao WHERE cnpj = ?1 AND modelo = ?2 AND serie = ?3 "
              "AND ano = ?4 AND inicio <= ?6 AND fim >= ?5");
    if (c.texto(1, cnpj)
            .texto(2, modelo)
            .texto(3, serie)
            .texto(4, ano)
            .inteiro(5, inicio)
            .inteiro(6, fim)
            .passo())
        return false;
    Comando(banco_,
            "INSERT INTO inutilizacao(cnpj, modelo, serie, ano, inicio, fim) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
        .texto(1, cnpj)
        .texto(2, modelo)
        .texto(3, serie)
        .texto(4, ano)
        .inteiro(5, inicio)
        .inteiro(6, fim)
        .passo();
    return true;
}

}  // namespace simulador
