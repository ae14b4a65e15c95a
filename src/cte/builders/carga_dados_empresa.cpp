// Loads the emitter from DADOSSIS with its municipality and tax rate, and checks it.
#include "cte/builders/carga_dados_empresa.h"

#include <exception>
#include <utility>

namespace cte::builders {

namespace {

constexpr const char* kCodigoServicoTransporte = "1050113";

// Blank here means spaces, tabs and line breaks; it decides whether the text from ValidaEmitente
// counts as an error.
bool emBranco(const std::string& texto) {
    return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}

// DADOSSIS as each back-end names it: the DBF table calls the street column END, and the
// Firebird load keeps to the columns model 57 needs.
DadosEmpresa lerDadosSistema(db::Backend& banco, db::Banco tipo) {
    // Just the first row is read, so the table is taken to hold a single emitter.
    auto linha = banco.select("SELECT * FROM DADOSSIS");
    DadosEmpresa dados;
    if (!linha->next()) {
        return dados;  // every mandatory field blank: the checks say so
    }
    const bool dbf = tipo == db::Banco::Dbf;
    dados.CGC = linha->text("CGC");
    dados.CFG_CTE = linha->text("CFG_CTE");
    dados.INSEST = linha->text("INSEST");
    dados.EMPRESA = linha->text("EMPRESA");
    dados.RNTRC = linha->text("RNTRC");
    dados.TELEFONE = linha->text("TELEFONE");
    dados.CEP = linha->text("CEP");
    dados.ENDERECO = linha->text(dbf ? "END" : "ENDERECO");
    dados.NUMERO = linha->text("NUMERO");
    dados.COMPL = linha->text("COMPL");
    dados.BAIRRO = linha->text("BAIRRO");
    dados.CIDADE = linha->text("CIDADE");
    dados.UF = linha->text("UF");
    dados.EmpTipoCST = linha->text("TP_EMPRESA");
    dados.EMAIL = linha->text("EMAIL");
    // These three columns are read on DBF alone; elsewhere the fields keep their initial values.
    if (dbf) {
        dados.N_FANTASIA = linha->text("N_FANTASIA");
        dados.TAF_EMP = linha->text("TAF_EMP");
        dados.NREST_EMP = linha->text("NREST_EMP");
    }
    dados.VersaoLayout = std::string("3");  // a plain literal trips GCC 12 -Wrestrict at -O2
    return dados;
}

}  // namespace

std::string blocoEmitente(const std::string& linha) {
    // The tag is opened and not closed. The final line break lets the next block start on a line
    // of its own.
    return "<EMITENTE>\r\n" + linha + "\r\n";
}

// Loads the emitter in dependent steps: the row first, then the municipality, which needs the
// row's postal code, then the tax rate, and validation at the end. Registration problems are
// gathered as text in the result rather than thrown.
CargaEmpresa carregaDadosEmpresa(db::Backend& banco, db::Banco tipo, const RegistroTempo& tempo) {
    const bool dbf = tipo == db::Banco::Dbf;
    const auto marca = [&](const std::string& linha) {
        // Timing lines are written on DBF alone. The test of tempo is needed because calling an
        // empty std::function throws.
        if (dbf && tempo) {
            tempo(linha);
        }
    };
    CargaEmpresa carga;
    marca("Início: inicializando variáveis globais DADOSSIS=");
    carga.dados = lerDadosSistema(banco, tipo);
    marca("Fim: inicializando variáveis globais DADOSSIS");

    marca("Início: inicializando variável Código Município SICEP");
    const records::LinhaConsulta cep = records::municipioPorCep(banco, carga.dados.CEP);
    if (cep.encontrado) {
        carga.dados.CodigoMunicipioEmitente = cep.linha->text("COMUNICIPI");
    } else {
        // An unknown postal code does not end the load: the municipality code stays unset and the
        // later steps still run, so one start can report several problems.
        carga.ErrosCadastro += blocoEmitente("    Código Município Inválido (SICEP)");
    }
    marca("Fim: inicializando variável Código Município SICEP");

    marca("Início: Buscando o imposto relativo ao Serviço de Transporte (IBPT).");
    try {
        auto imposto = banco.select("SELECT ALIQNAC FROM IMPCP WHERE CODIGO = ?",
                                    {std::string(kCodigoServicoTransporte)});
        // A missing rate row is not an error; the rate keeps its initial value.
        if (imposto->next()) {
            carga.dados.AliquotaIBPT = imposto->real("ALIQNAC");
        }
    } catch (const std::exception& falha) {
        carga.ErrosCadastro =
            std::string("Erro ao selecionar o Imposto de Serviço de Transporte (IBPT).\r") +
            falha.what();
    }
    marca("Fim: Buscando o imposto relativo ao Serviço de Transporte (IBPT).");

    // Runs once the municipality code and the rate are in place, so the checks receive the
    // finished record.
    const std::string erro = ValidaEmitente(carga.dados);
    if (!emBranco(erro)) {
        carga.ErrosCadastro += blocoEmitente(erro);
    }
    return carga;
}

}  // namespace cte::builders
