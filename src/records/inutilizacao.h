#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"
#include "db/banco.h"
#include "platform/date_time.h"

// The voidings of numbering: SICTEINU (a range the host may register beforehand, then its
// protocol) and the voided bills marked "I" on SICRTC. Texts are returned as stored; database
// failures are thrown as db::Error.
namespace records {

// MOTIVO of the range the host registered (or of an earlier voiding) starting at `inicial`.
std::optional<std::string> motivoInutilizacao(db::Backend& banco, std::string_view inicial,
                                              std::string_view serie);

struct ConhecimentoInutilizavel {
    std::string numero;
    std::string serie;
};

// F8: the bills of lading that may still be voided, newest first. DBF: those without a
// registration, not voided, of `serieEmpresa`; Firebird: those not sent or kept in
// contingency.
std::vector<ConhecimentoInutilizavel> conhecimentosInutilizaveis(db::Backend& banco, db::Banco tipo,
                                                                 std::string_view serieEmpresa);

// The range voided already (it holds a protocol): its DT_INUT.
struct InutilizacaoFeita {
    std::optional<db::Date> data;
};
std::optional<InutilizacaoFeita> inutilizacaoFeita(db::Backend& banco, std::string_view inicial,
                                                   std::string_view final, std::string_view serie);

// Whether a bill of the number range is in contingency (CTE_CONTIG "S").
bool contingenciaNaFaixa(db::Backend& banco, std::string_view inicial, std::string_view final);

// Whether a bill of the number range and series is authorised (SICRTC.SITUAC_CTE "A") or has
// its registration (SICTEREG): such a number is used and may not be voided.
bool usadoNaFaixa(db::Backend& banco, db::Banco tipo, std::string_view inicial,
                  std::string_view final, std::string_view serie);

// What dates and places a range: the model, the environment and a date.
struct OrigemInutilizacao {
    std::string modelo;
    std::string ambiente;
    std::optional<db::Date> data;
};
// From the bill numbered `inicial` (MOD_FRE, CTE_SAI, DATA_CRT).
std::optional<OrigemInutilizacao> conhecimentoInutilizado(db::Backend& banco, db::Banco tipo,
                                                          std::string_view inicial,
                                                          std::string_view serie);
// From the range the host registered (MODELOCTE, AMBIENTE, DT_INUT).
std::optional<OrigemInutilizacao> inutilizacaoCadastrada(db::Backend& banco,
                                                         std::string_view inicial,
                                                         std::string_view serie);

// A range the authority voided.
struct InutilizacaoHomologada {
    std::string numeroInicial;
    std::string numeroFinal;
    std::string serie;
    std::string ano;
    std::string modelo;
    std::string ambiente;
    std::string justificativa;
    std::string protocolo;
    std::string versao;                   // the authority's application version
    platform::TDateTime recebimento = 0;  // 0: the answer had none
    std::string codigoUsuario;
    platform::TDateTime agora = 0;
};

// Records the voided range: a row the host registered beforehand (no protocol yet) takes the
// protocol, otherwise a new row (values cut to their columns; the receipt dates it, else
// `agora`; USUARIO on Firebird). A row that already has a protocol is never overwritten. Then
// the range's bills are marked "I": a reversed range marks nothing on DBF and the initial
// number on Firebird, as the host's earlier versions did.
void registrarInutilizacao(db::Backend& banco, db::Banco tipo,
                           const InutilizacaoHomologada& inutilizacao);

}  // namespace records
