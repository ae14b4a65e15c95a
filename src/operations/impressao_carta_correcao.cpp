// Reads a correction letter's rows, prints it and exports it as PDF.
#include "operations/impressao_carta_correcao.h"

#include <stdexcept>

#include <fmt/format.h>

#include "operations/visualizacao_relatorio.h"
#include "platform/paths.h"
#include "records/carta_correcao_impressa.h"
#include "report/pdf_export.h"

namespace operations {

namespace {

// Loads one correction letter by access key and correction number, adds the issuer from the run's
// company data, and prepares the report once for both preview and PDF. A letter that is not found
// stops the run of steps before anything is shown or written.
constexpr const char* kTitulo = "Carta de Correção Eletrônica";

// Maps the company's record onto the party block of the letter; designated initializers must keep
// the order in which ParteCarta declares its fields.
dacte::ParteCarta emitente(const cte::builders::DadosEmpresa& empresa) {
    return {.nome = empresa.EMPRESA,
            .logradouro = empresa.ENDERECO,
            .numero = empresa.NUMERO,
            .complemento = empresa.COMPL,
            .bairro = empresa.BAIRRO,
            .cidade = empresa.CIDADE,
            .uf = empresa.UF,
            .cep = empresa.CEP,
            .cnpjCpf = empresa.CGC,
            .ie = empresa.INSEST,
            .fone = empresa.TELEFONE};
}

}  // namespace

void imprimirCartaCorrecao(run::Execucao& execucao, std::string_view chave, int nroCor,
                           const std::string& arquivoPdf) {
    std::optional<dacte::CartaCorrecaoImpressa> carta =
        records::consultaCartaCorrecao(*execucao.bancoDados, chave, nroCor);
    if (!carta) {
        throw std::runtime_error("Registro não encontrado");
    }
    // The issuer is filled in before preparation, as the prepared report is not updated
    // afterwards.
    carta->emitente = emitente(execucao.dadosEmpresa);
    // The time comes from the run's log clock, which is dereferenced here and so must be set.
    const report::PreparedReport relatorio =
        dacte::prepararCartaCorrecao(*carta, execucao.logEventos.relogio()->now());
    visualizarRelatorio(execucao, relatorio, kTitulo);
    // The PDF's author falls back to the program's name when the company has none.
    const std::string autor = carta->emitente.nome.empty() ? "QV CTe" : carta->emitente.nome;
    report::exportPdf(relatorio, platform::resolvePath(arquivoPdf).string(),
                      {.title = kTitulo,
                       .subject = "CC-e " + std::to_string(nroCor) + " do CTe " + carta->chave,
                       .keywords = carta->chave,
                       .author = autor,
                       .creator = "QV CTe"});
}

}  // namespace operations
