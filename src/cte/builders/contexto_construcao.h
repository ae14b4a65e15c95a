#pragma once

#include "cte/builders/dados_empresa.h"
#include "cte/builders/leiaute_cte.h"
#include "cte/builders/paises.h"
#include "cte/model/conhecimentos.h"
#include "cte/model/enumerations.h"
#include "db/backend.h"
#include "db/banco.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What one build of a CT-e reads and where it leaves its results. The app fills this from its
// run (Execucao); tests fill it from small fakes. Nothing here depends on the app layer.
namespace cte::builders {

// The CT-e component's settings a build reads and may change for the rest of the run.
struct ComponenteCTe {
    model::TipoAmbiente ambiente = model::TipoAmbiente::taHomologacao;
    model::TipoEmissao formaEmissao = model::TipoEmissao::teNormal;  // contingency may change it
    std::string numeroLote;  // lot number of the next submission, stored by the build
};

// Everything one build works with. Initialise with designated initialisers in this order.
struct ContextoConstrucao {
    // --- inputs -------------------------------------------------------------------------
    const db::ResultSet& linha;  // current row of the bill-of-lading query, already positioned
    db::Backend& banco;          // secondary queries (postal codes, registrations, invoices ...)
    const DadosEmpresa& empresa;

    // Run context.
    std::string Operacao;
    std::string NumeroCTe;  // zero-filled to 6
    std::string SerieCTe;   // trimmed, not padded
    db::Banco BancoDados = db::Banco::Dbf;

    // Configuration (VeroviRI.ini, section CTe) and settings.
    std::string ExibirNomeFantasiaDacte;
    std::string OBS_CPG;
    // The one emitter CNPJ for which the "Placa" taxpayer field is written; empty: never.
    std::string CnpjEmitenteCampoPlaca;
    // The layout the company issues (3.00 unless its settings say 4.00) and its IBS/CBS.
    LeiauteCTe leiaute = {};

    // Component values.
    ComponenteCTe& componente;
    bool envioEmLote = false;    // documents accumulate in the list while a lot is built
    std::string CodigoNumerico;  // 8 digits, the cCT
    std::string NumeroLote;

    // --- outputs ------------------------------------------------------------------------
    model::Conhecimentos& conhecimentos;
    std::string& UltimaMensagem;     // blank on entry; anything left in it blocks transmission
    std::vector<std::string>& memo;  // lines added to the message memo (cxmmRespostas)
    std::string& ErrosCadastro;      // registration errors accumulated over the run

    // Signs, saves and prints an FS-DA contingency CT-e and marks its bill (the layers above
    // provide it); the build calls it last, for a contingency bill outside operations 9 and 18.
    std::function<void(ContextoConstrucao&)> finalizarContingencia = {};

    // Country names of the addresses; null: the table shipped beside the program.
    const TabelaPaises* paises = nullptr;

    bool firebird() const { return BancoDados == db::Banco::Firebird; }
    std::string nomePais(int codigo) const;
};

// Title of the builder's warnings: `brancos` blanks then "A V I S O".
std::string tituloAviso(std::size_t brancos);

// UltimaMensagem becomes title CR LF text CR LF CR LF, replacing what it held (the waiting
// window's close-with-result of the run).
void definirUltimaMensagem(ContextoConstrucao& contexto, std::string_view titulo,
                           std::string_view texto);

// Stops a build. GerarCTe2 catches it like any other error and adds what() to the memo.
class AbandonoConstrucao : public std::runtime_error {
  public:
    // The text the silent abort leaves in the memo.
    static constexpr const char* textoPadrao = "Operação abortada";

    explicit AbandonoConstrucao(const std::string& texto = textoPadrao)
        : std::runtime_error(texto) {}
};

// Abandons the build silently (the memo gets the abort text).
[[noreturn]] void abandonar();

// Sets UltimaMensagem as definirUltimaMensagem does, then abandons the build.
[[noreturn]] void avisarEAbandonar(ContextoConstrucao& contexto, std::string_view titulo,
                                   std::string_view texto);

}  // namespace cte::builders
