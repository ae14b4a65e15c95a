// cte-tool xml validar on stored files: schema faults reported, usage, schema folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::executarPrograma;

// QV_PROGRAM_DIR and QV_SOURCE_DIR have to be defined by the build as string literals.
const std::string cteTool = std::string(QV_PROGRAM_DIR) + "/cte-tool";
const fs::path fixtures = fs::path(QV_SOURCE_DIR) / "tests/cte/xml/fixtures";

// Replaces the first occurrence of de in a fixture. When the fixture no longer holds that piece,
// find gives npos and replace throws std::out_of_range, so a case cannot quietly run on an
// unchanged document.
std::string substituido(const std::string& nome, const std::string& de, const std::string& para) {
    std::string texto = testing_support::lerArquivo(fixtures / nome);
    texto.replace(texto.find(de), de.size(), para);
    return texto;
}

TEST(CteToolXmlValidar, ConfereOsSchemas) {
    testing_support::PastaTemporaria pasta;
    struct Caso {
        std::string nome;
        // A "-" means that no file is written, so the program gets a path in the temporary folder
        // that does not exist. Other text is written there under nome.
        std::string conteudo;  // empty: the fixture of that name as it is
        // 0 for a valid document, 1 when it is invalid or cannot be read or checked; wrong usage
        // gives 2, tested further down.
        int status;
        std::vector<std::string> saida;  // pieces standard output holds, in order
    };
    // The two changes to vTPrest stop at different stages. 1850.001 is still a number, so the
    // document is read and the schema rejects it; 1.850,00 is not, so reading itself fails and the
    // message names the tag and its content.
    const Caso casos[] = {
        {"cte_rodoviario_assinado.xml", "", 0, {"CT-e 202 série 1 válido"}},
        // Only the inner CTeOS of a processed document is checked, and its road modal.
        {"cte_os_processado.xml", "", 0, {"CT-e OS 108 série 1 válido"}},
        {"modal.xml",
         substituido("cte_rodoviario_assinado.xml", "<RNTRC>45871236", "<RNTRC>ABC"),
         1,
         {"CT-e 202 série 1 inválido: ", "modal.xml\n",
          "Falha na validação do Modal do Conhecimento: 202\n", "RNTRC", "ABC"}},
        {"dados.xml",
         substituido("cte_rodoviario_assinado.xml", "<vTPrest>1850.00", "<vTPrest>1850.001"),
         1,
         {"inválido", "Falha na validação dos dados do Conhecimento: 202\n", "vTPrest"}},
        // A value the reader cannot take as a number is named, never read as 0.
        {"ilegivel.xml",
         substituido("cte_rodoviario_assinado.xml", "<vTPrest>1850.00", "<vTPrest>1.850,00"),
         1,
         {"Não foi possível ler o CT-e do arquivo ",
          "ilegivel.xml: Tag <vTPrest> com conteúdo "
          "inválido. 1.850,00\n"}},
        {"os.xml",
         substituido("cte_os_processado.xml", "<placa>BUS2A45", "<placa>BUS-2A45"),
         1,
         {"CT-e OS 108 série 1 inválido", "Modal", "placa"}},
        // The layout schema demands the signature.
        {"sem_assinatura.xml",
         substituido("cte_rodoviario_assinado.xml", "<Signature xmlns", "<Assinatura xmlns"),
         1,
         {"Falha na validação dos dados do Conhecimento: 202\n"}},
        {"nfe.xml",
         "<nfeProc><NFe/></nfeProc>",
         1,
         {"O arquivo ", "nfe.xml não contém CT-e nem CT-e OS.\n"}},
        {"sem_id.xml",
         "<CTe><infCte versao=\"3.00\"></infCte></CTe>",
         1,
         {"Não foi possível ler o CT-e do arquivo ", "sem_id.xml: Não encontrei o atributo: Id\n"}},
        {"falta.xml", "-", 1, {"falta.xml"}},
    };
    for (const auto& caso : casos) {
        // Stays on the fixture only while conteudo is empty; the altered copies go to the
        // temporary folder and leave the fixtures untouched.
        fs::path arquivo = fixtures / caso.nome;
        if (!caso.conteudo.empty()) {
            arquivo = pasta.caminho() / caso.nome;
            if (caso.conteudo != "-") {
                testing_support::gravarArquivo(arquivo, caso.conteudo);
            }
        }
        const auto saida = executarPrograma(cteTool, {"xml", "validar", arquivo.string()});
        EXPECT_EQ(saida.status, caso.status) << caso.nome << "\n" << saida.out << saida.err;
        std::size_t desde = 0;
        for (const auto& pedaco : caso.saida) {
            // Each search starts where the previous piece was found, not after its end, so the
            // pieces must come in order but may overlap.
            desde = saida.out.find(pedaco, desde);
            // Has to stop the test: a desde of npos would make the following searches fail as well
            // and hide which piece was missing first.
            ASSERT_NE(desde, std::string::npos) << caso.nome << ": " << pedaco << "\n" << saida.out;
        }
    }
}

// A 4.00 document is checked against the 4.00 package: this one lacks only its signature.
TEST(CteToolXmlValidar, Documento400VaiAosSchemas400) {
    const fs::path arquivo =
        fs::path(QV_SOURCE_DIR) / "tests/tools/sefaz-simulador/data/cte_rodoviario_400.xml";
    const auto saida = executarPrograma(cteTool, {"xml", "validar", arquivo.string()});
    EXPECT_EQ(saida.status, 1) << saida.out << saida.err;
    EXPECT_NE(saida.out.find("Falha na validação dos dados do Conhecimento: 123"),
              std::string::npos)
        << saida.out;
    EXPECT_NE(saida.out.find("Signature"), std::string::npos) << saida.out;
    // CRT comes with layout 4.00. Its name among the faults would suggest that the document had
    // been checked against the schemas of the other layout.
    EXPECT_EQ(saida.out.find("CRT"), std::string::npos) << saida.out;
}

TEST(CteToolXmlValidar, PastaDeSchemasEUso) {
    testing_support::PastaTemporaria vazia;
    const std::string arquivo = (fixtures / "cte_rodoviario_assinado.xml").string();
    const auto semSchemas =
        executarPrograma(cteTool, {"xml", "validar", arquivo, "--schemas", vazia.str()});
    EXPECT_EQ(semSchemas.status, 1);
    // The path in the message lies in the folder given, so --schemas replaced the default one. It
    // is the modal schema that is missed, although the folder lacks the layout schema as well: the
    // modal is checked first.
    EXPECT_NE(semSchemas.out.find("Não foi possível validar " + arquivo + ": Arquivo\n" +
                                  vazia.str() + "/cteModalRodoviario_v3.00.xsd\nNão encontrado\n"),
              std::string::npos)
        << semSchemas.out;

    // No file at all, and an option the command does not know. The vector type is written out
    // because nested braces alone give the loop no type to deduce.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"xml", "validar"},
          std::vector<std::string>{"xml", "validar", arquivo, "--outra", "x"}}) {
        EXPECT_EQ(executarPrograma(cteTool, args).status, 2);
    }
}

}  // namespace
