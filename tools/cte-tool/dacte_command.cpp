// cte-tool dacte: prints the DACTE of a stored CT-e to PDF without the host.
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.h"
#include "cte/model/conhecimentos.h"
#include "cte/xml/carregar_conhecimentos.h"
#include "dacte/dacte_dados.h"
#include "dacte/dacte_fr.h"
#include "dacte/modelos_dacte.h"
#include "platform/date_time.h"
#include "report/pdf_export.h"

namespace cte_tool {

// Prints every document of an XML file to PDF. dacte reads the words with lerOpcoes, loads the
// list, and for each document picks a template: the user's, or the embedded one found by
// modeloLevado. Without an output name each document gets its own PDF; with one, the pages are
// collected in a single report and exported after the loop.
const char* const usoDacte =
    "<arquivo.xml> [-o arquivo.pdf] [--modelo modelo.fr3]\n"
    "      imprime em PDF o DACTE de cada CT-e do arquivo (assinado ou processado); sem -o,\n"
    "      grava <chave>-cte.pdf na pasta atual; sem --modelo, usa o modelo que o programa\n"
    "      leva para o modelo do documento (57 ou 67)";

namespace {

struct Opcoes {
    std::string xml;
    std::string saida;
    std::string modelo;
};

// An option that is the last word fails the first test, falls to the second because it starts with
// a dash, and is refused. A second file name is refused as well.
bool lerOpcoes(const Argumentos& args, Opcoes& opcoes) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "-o" || arg == "--modelo") && i + 1 < args.size()) {
            (arg == "-o" ? opcoes.saida : opcoes.modelo) = args[++i];
        } else if (arg.starts_with('-') || !opcoes.xml.empty()) {
            return false;
        } else {
            opcoes.xml = arg;
        }
    }
    return !opcoes.xml.empty();
}

// 67 selects the OS template and any other number the common one. The result is empty if no
// embedded template has that name.
std::string modeloLevado(int modeloDocumento) {
    const std::string_view nome = modeloDocumento == 67 ? "DACTE_OS.fr3" : "DACTE_3_02.fr3";
    for (const dacte::ModeloEmbutido& modelo : dacte::modelosDACTE()) {
        if (modelo.nome == nome) {
            return std::string(modelo.texto);
        }
    }
    return {};
}

}  // namespace

int dacte(const Argumentos& args) {
    Opcoes opcoes;
    if (!lerOpcoes(args, opcoes)) {
        std::cerr << "Uso: cte-tool dacte " << usoDacte << "\n";
        return 2;
    }
    cte::model::Conhecimentos lista;
    if (!cte::xml::LoadFromFile(lista, opcoes.xml)) {
        std::cerr << "O arquivo " << opcoes.xml << " não contém CT-e nem CT-e OS.\n";
        return 1;
    }
    const platform::SystemClock relogio;
    dacte::CTeDACTEFR renderizador(relogio);
    // The renderer is given the address of the list, so lista has to stay alive and in place while
    // documents are printed.
    renderizador.ComponenteCTe = &lista;
    renderizador.PathPDF = std::filesystem::current_path().string();
    report::PreparedReport paginas;
    for (const cte::model::Conhecimento& conhecimento : lista) {
        const cte::model::CTe& cte = conhecimento.CTe;
        // Set again for each document, since one file may mix models 57 and 67. It receives either
        // the text of an embedded template or the name the user typed.
        renderizador.FastFile =
            opcoes.modelo.empty() ? modeloLevado(cte.ide.modelo) : opcoes.modelo;
        if (opcoes.saida.empty()) {
            renderizador.ImprimirDACTEPDF(&cte);
            std::cout << renderizador.arquivosGerados().front() << "\n";
        } else {
            paginas.append(renderizador.GetPreparedReport(&cte));
        }
    }
    if (!opcoes.saida.empty()) {
        const std::string titulo = "Conhecimento de Transporte Eletrônico";
        report::exportPdf(paginas, opcoes.saida,
                          {titulo, titulo, titulo, dacte::kCreditoPadrao, dacte::kCreditoPadrao});
        std::cout << opcoes.saida << "\n";
    }
    return 0;
}

}  // namespace cte_tool
