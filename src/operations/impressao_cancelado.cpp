// Prints the run's cancellation notice and exports it as PDF.
#include "operations/impressao_cancelado.h"

#include <fmt/format.h>

#include <stdexcept>

#include "cte/xml/digits.h"
#include "dacte/comprovante_cancelamento.h"
#include "operations/visualizacao_relatorio.h"
#include "platform/paths.h"
#include "platform/zeros_esquerda.h"
#include "records/comprovante_cancelamento.h"
#include "report/pdf_export.h"

namespace operations {

namespace {

constexpr const char* kTitulo = "Comprovante de Cancelamento do CTe";

}  // namespace

// One prepared report serves both the preview and the PDF, so the file holds the pages that were
// shown. The PDF is written after the preview call returns; an exception from the preview leaves
// no file.
void imprimirCancelado(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    std::optional<dacte::ComprovanteCancelamento> comprovante =
        records::consultaComprovanteCancelamento(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    // Closed before the result is tested, so the waiting window is gone on the error path too.
    execucao.ui.espera.fechar();
    if (!comprovante) {
        // Number and series are zero-filled for the message: number 123 of series 1 reads as
        // 000123 and 001.
        throw std::runtime_error(fmt::format(
            "O CTe de Código: {} e Série: {} não tem registro de autorização na tabela SICTEREG: "
            "não há comprovante de cancelamento a imprimir.",
            platform::ZerosEsquerda(ctx.NumeroCTe, 6), platform::ZerosEsquerda(ctx.SerieCTe, 3)));
    }
    // The company's name and document come from the run's company data, not from the query, and
    // must be set before the report is prepared from this record.
    comprovante->empresa = execucao.dadosEmpresa.EMPRESA;
    comprovante->cnpjEmpresa = cte::xml::DocumentoCNPJCPF(execucao.dadosEmpresa.CGC);
    const std::string arquivo = dacte::nomeArquivoCancelamento(comprovante->chave);
    const report::PreparedReport relatorio = dacte::prepararComprovanteCancelamento(*comprovante);
    visualizarRelatorio(execucao, relatorio, kTitulo);

    const std::string pasta = ctx.caminhoEmpresa("CTe/PDF/");
    // The folder is created first because the export writes straight to the final path.
    platform::createFolders(pasta);
    // An empty company name would leave the PDF without an author, so the program's name stands
    // in.
    const std::string autor = comprovante->empresa.empty() ? "QV CTe" : comprovante->empresa;
    report::exportPdf(relatorio, platform::resolvePath(pasta + arquivo).string(),
                      {.title = kTitulo,
                       .subject = "CTe " + comprovante->chave,
                       .keywords = comprovante->chave,
                       .author = autor,
                       .creator = "QV CTe"});
}

}  // namespace operations
