#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/backend.h"
#include "db/banco.h"

// The bill of lading as the builders read it: the main query (the bill joined with its
// parties, carrier, observations and payment terms), its short form, and the look-ups the
// builders run while they fill the document. Number and series always travel as bound
// parameters.
namespace records {

// A query result kept open, on its first row when `encontrado`.
struct LinhaConsulta {
    std::unique_ptr<db::ResultSet> linha;
    bool encontrado = false;
};

// The main query failed; what() is the text the run shows (already in its final form).
class FalhaConsultaPrincipal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The main query for one bill (`numero` as the run keeps it, zero-filled to 6; `serie` as
// given, compared with the stored series trimmed). Every column the builders read; party
// blocks with the CNPJ -> CPF and blank registration -> "ISENTO" fall-backs. A database
// failure becomes FalhaConsultaPrincipal.
LinhaConsulta consultaSQLPrincipal(db::Backend& banco, std::string_view numero,
                                   std::string_view serie);

// The same columns for the bills numbered `inicial` to `final` (text comparison of the
// zero-filled numbers) of one series, in the back-end's order, for the lot send. Not
// positioned: call next(). A database failure is thrown as db::Error.
std::unique_ptr<db::ResultSet> consultaSQLPrincipalFaixa(db::Backend& banco,
                                                         std::string_view inicial,
                                                         std::string_view final,
                                                         std::string_view serie);

// The statement consultaSQLPrincipal runs (two bound parameters: number, series), for the
// benchmarks that hold it against native tables.
const std::string& comandoConsultaPrincipal();

// "67" when the bill's MOD_FRE is exactly "67", else "57" (the DBF back-end's model choice).
std::string modeloDoConhecimento(const db::ResultSet& linha);

// Title and text the Firebird back-end shows when the bill does not exist.
std::string tituloConhecimentoNaoEncontrado();
std::string textoConhecimentoNaoEncontrado();

// The older, shorter form (header, parties and e-mails only; no builder runs on it) and the
// number of rows it found. A database failure is thrown as db::Error; textoFalhaFormaCurta
// gives the text the run shows for it.
struct FormaCurta {
    LinhaConsulta conhecimento;
    std::int64_t linhas = 0;
};
FormaCurta exeSQLConhecimento(db::Backend& banco, std::string_view numero, std::string_view serie);
std::string textoFalhaFormaCurta(std::string_view erro);

// --- look-ups the builders run -------------------------------------------------------------

// The invoices of a bill: the one on the bill itself and its SICTENF rows (UNION, so equal
// rows appear once). `codigoCrt` and `serieCrt` as the main query read them. Columns: NFISCAL,
// SERIE_NF, MODELO_NF, DTEM_NF, BASE_ICMS, VR_ICMS, BC_ICMSST, VR_ICMSST, VLPROD_NF, VALOR,
// CFOP_NF, CHAVE_NFE, PESO and, on DBF only, DT_P_ENT. Not positioned: call next().
std::unique_ptr<db::ResultSet> notasDoConhecimento(db::Backend& banco, db::Banco tipo,
                                                   std::string_view codigoCrt,
                                                   std::string_view serieCrt);

// The vehicle (trailer) with this plate as stored: CODIGO_TRA, RENAVAM_CA, RNTRC_CA,
// NOME_TRA_CA, ESTADO_TRA, TARA_VEI, CAPKG_VEI, CAPM3_VEI, TP_UN_TRA (computed, 0 traction),
// TP_RODADO, TP_CARROC, CGC_TRA_CA, INSC_TRA_CA ("ISENTO" when blank). Positioned on the first
// row; `encontrado` false when no vehicle has the plate.
LinhaConsulta reboquePorPlaca(db::Backend& banco, std::string_view placa);

// The axle count of the traction unit and trailers of the bill (each distinct plate and axle
// pair once); empty when none of the plates has a vehicle with a count.
std::string quantidadeEixos(db::Backend& banco, std::string_view numero, std::string_view serie);

// The invoice and its instalments (SIFATURA rows of type 9) of the bill. Not positioned.
std::unique_ptr<db::ResultSet> faturaEParcelas(db::Backend& banco, std::string_view numero,
                                               std::string_view serie);

// The NFFAT rows of the bill (number zero-filled to 6, series to 3). Not positioned. Throws
// db::Error like the others; the builder swallows it.
std::unique_ptr<db::ResultSet> parcelasDaNota(db::Backend& banco, std::string_view numero,
                                              std::string_view serie);

// The SICEP row of a postal code (its first five characters): COCEP, ESTADO, COMUNICIPI,
// NOMUNICIPI. Positioned; `encontrado` false when there is none.
LinhaConsulta municipioPorCep(db::Backend& banco, std::string_view cep);

// The SICTEREG row of the bill (number zero-filled to 9, series to 3). Positioned;
// `encontrado` false when the bill was never transmitted.
LinhaConsulta registroDoCTe(db::Backend& banco, std::string_view numero, std::string_view serie);

}  // namespace records
