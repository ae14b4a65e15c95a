// Sends the FS-DA CT-e kept in CTE_CONTIG once the authority is reachable again.
#include "operations/reenvio_contingencia.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "cte/builders/campos_linha.h"
#include "cte/xml/access_key.h"
#include "operations/autoridades_servidor.h"
#include "operations/criar_enviar.h"
#include "operations/texto_campo.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "records/situacao_conhecimento.h"
#include "run/conf_componente_cte.h"
#include "run/inicio_componente.h"
#include "run/inicio_conhecimento.h"

namespace operations {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTituloResumo =
    "                        Conhecimento de Transporte Eletrônico";
constexpr std::size_t kTamanhoChave = 44;

bool terminaEmXml(const std::string& nome) {
    if (nome.size() < 4) {
        return false;
    }
    std::string final = nome.substr(nome.size() - 4);
    std::transform(final.begin(), final.end(), final.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return final == ".xml";
}

// A file that cannot be read is not sent, whatever its bill holds.
void verificarLeitura(const fs::path& arquivo) {
    const std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada.is_open()) {
        throw std::runtime_error("Não foi possível ler o arquivo " + arquivo.string() + ": " +
                                 platform::descricaoErro(errno));
    }
}

// The bill's query and the component's set-up, which start-up leaves to this operation.
void prepararConhecimento(run::Execucao& execucao) {
    execucao.componente->componente.Conhecimentos.Clear();
    run::consultaConhecimento(execucao);
    run::configurarComponente(execucao);
    confiarAutoridadesDaInstalacao(execucao.componente->componente.Configuracoes,
                                   execucao.contexto.PastaPrograma);
}

// The key of the bill's registration: present once the CT-e is authorised.
std::optional<std::string> chaveAutorizada(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    const records::LinhaConsulta registro =
        records::registroDoCTe(*execucao.bancoDados, ctx.NumeroCTe, ctx.SerieCTe);
    if (!registro.encontrado) {
        return std::nullopt;
    }
    return trim(registro.linha->text("CHAVE"));
}

void marcarAutorizado(run::Execucao& execucao) {
    const run::ContextoExecucao& ctx = execucao.contexto;
    records::marcarSituacao(*execucao.bancoDados, ctx.BancoDados, ctx.NumeroCTe, ctx.SerieCTe, "A");
}

// What the run learnt, file by file, for the summary.
struct Resumo {
    std::string autorizados;  // one line per authorised CT-e
    std::string pendentes;    // per CT-e kept for a later run: its line, file and reason
};

void anotarPendente(Resumo& resumo, const std::string& linha, const fs::path& arquivo,
                    const std::string& motivo) {
    // Before its name is read the file is all there is to name.
    resumo.pendentes += (linha.empty() ? " - Arquivo: " : linha + "\r\n   Arquivo: ") +
                        arquivo.string() + "\r\n" + motivo + "\r\n\r\n";
}

void enviarArquivo(run::Execucao& execucao, const ConsultasEnvio& consultas,
                   const fs::path& arquivo, std::string& linha, Resumo& resumo) {
    run::ContextoExecucao& ctx = execucao.contexto;
    verificarLeitura(arquivo);
    const ConhecimentoDoArquivo conhecimento = conhecimentoDoArquivo(arquivo);
    ctx.NumeroCTe = conhecimento.NumeroCTe;
    ctx.SerieCTe = conhecimento.SerieCTe;
    linha = linhaConhecimento(ctx.NumeroCTe, ctx.SerieCTe);
    prepararConhecimento(execucao);
    const Desfecho desfecho = enviandoCTE(execucao, consultas);
    const std::optional<std::string> chave = chaveAutorizada(execucao);
    if (!chave) {
        // The clerk must still transmit it: the file stays for the next run.
        const std::string motivo = trim(ctx.UltimaMensagem);
        anotarPendente(resumo, linha, arquivo,
                       motivo.empty() ? " O CT-e não foi autorizado nesta transmissão." : motivo);
        return;
    }
    marcarAutorizado(execucao);
    resumo.autorizados += linha + "\r\n";
    if (desfecho.falhaAposAutorizacao) {
        // Recorded, but the clerk must read what failed after it (the DACTE's print).
        resumo.autorizados += "   " + trim(ctx.UltimaMensagem) + "\r\n";
    }
    const std::string chaveDoArquivo = arquivo.filename().string().substr(0, kTamanhoChave);
    if (*chave != chaveDoArquivo) {
        // The bill changed after its form was printed: the form's key is not the authorised one.
        resumo.autorizados += "   Atenção: autorizado com a chave " + *chave +
                              ", diferente da chave " + chaveDoArquivo +
                              " do formulário de segurança (arquivo " + arquivo.string() + ").\r\n";
    }
    std::error_code erro;
    if (!fs::remove(arquivo, erro) && erro) {
        // A later run finds it authorised and deletes it then.
        execucao.logEventos.GravaLogCTe("Não foi possível apagar o arquivo " + arquivo.string() +
                                        ": " + platform::descricaoErro(erro.value()));
    }
}

std::string textoResumo(const Resumo& resumo) {
    std::string texto;
    if (!resumo.autorizados.empty()) {
        texto += " Conhecimentos autorizados: \r\n\r\n" + resumo.autorizados;
    }
    if (!resumo.pendentes.empty()) {
        if (!texto.empty()) {
            texto += "\r\n";
        }
        texto +=
            " Conhecimentos não autorizados, mantidos em CTe/CTE_CONTIG para novo envio: "
            "\r\n\r\n" +
            resumo.pendentes;
    }
    return texto;
}

}  // namespace

std::vector<fs::path> arquivosContingencia(const fs::path& pasta) {
    std::vector<fs::path> arquivos;
    std::error_code erro;
    for (const fs::directory_entry& item : fs::directory_iterator(pasta, erro)) {
        if (!item.is_directory(erro) && terminaEmXml(item.path().filename().string())) {
            arquivos.push_back(item.path());
        }
    }
    std::sort(arquivos.begin(), arquivos.end());
    return arquivos;
}

ConhecimentoDoArquivo conhecimentoDoArquivo(const fs::path& arquivo) {
    const std::string nome = arquivo.filename().string();
    const bool temChave = nome.size() >= kTamanhoChave &&
                          cte::xml::FormaDeChave(std::string_view(nome).substr(0, kTamanhoChave));
    if (!temChave) {
        throw std::runtime_error("O nome do arquivo " + arquivo.string() +
                                 " não começa pela chave de acesso do CT-e (44 dígitos).");
    }
    const std::string numero = std::to_string(std::stol(nome.substr(25, 9)));
    return {.NumeroCTe = platform::ZerosEsquerda(numero, 6, '0'), .SerieCTe = nome.substr(22, 3)};
}

std::string linhaConhecimento(std::string_view numero, std::string_view serie) {
    return " - Código: " + std::string(numero) + "    Série: " + std::string(serie);
}

void enviaXMLContingencia(run::Execucao& execucao, const ConsultasEnvio& consultas) {
    run::ContextoExecucao& ctx = execucao.contexto;
    ui::MainWindow& janela = execucao.ui.principal;
    if (execucao.componente == nullptr || !execucao.bancoDados) {
        return;  // start-up did not reach the component or the database
    }
    const std::vector<fs::path> arquivos =
        arquivosContingencia(platform::resolvePath(ctx.caminhoEmpresa(kPastaContingencia)));
    // A notice of start-up keeps blocking every transmission; one file's failure does not
    // block the next file.
    const std::string mensagemInicial = ctx.UltimaMensagem;
    Resumo resumo;
    for (const fs::path& arquivo : arquivos) {
        ctx.UltimaMensagem = mensagemInicial;
        std::string linha;
        try {
            enviarArquivo(execucao, consultas, arquivo, linha, resumo);
        } catch (const std::exception& falha) {
            execucao.guardarMensagemResultado(kTituloNaoEnviado,
                                              std::string(falha.what()) + "\r\n");
            janela.adicionarMemo(ctx.UltimaMensagem);
            anotarPendente(resumo, linha, arquivo,
                           std::string(kTituloNaoEnviado) + "\r\n" + falha.what());
        }
    }
    janela.limparMemo();
    if (arquivos.empty()) {
        execucao.guardarMensagemResultado(" ", " Nenhum CTe em Contingência encontrado!");
        ui::ocultarPaginasDoEnvio(janela);
    } else {
        execucao.guardarMensagemResultado(kTituloResumo, textoResumo(resumo));
    }
    janela.adicionarMemo(ctx.UltimaMensagem);
}

}  // namespace operations
