// sefaz-simulador: the local stand-in for the state authorities (see simulador.h).
#include "platform/paths.h"
#include "simulador.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

int uso() {
    std::fputs(
        "uso: sefaz-simulador --pasta PASTA --ac-clientes AC.pem [--porta N] [--schemas PASTA]\n"
        "                     [--schemas-400 PASTA] [--duracao SEGUNDOS] [--sem-resposta "
        "SEGUNDOS]\n"
        "  Atende em https://127.0.0.1:<porta>/<H|P>/<serviço> (leiautes 3.00 e 4.00); escreve\n"
        "  PASTA/CTeServicos.ini\n"
        "  (para IniServicos) e PASTA/servidor-ac.pem (para ArquivoCAs). Cenários de teste em\n"
        "  PASTA/cenario.ini. Termina com SIGINT/SIGTERM ou depois de --duracao segundos.\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    simulador::OpcoesSimulador opcoes;
    opcoes.pastaSchemas = platform::programFolder() + "Schemas/V300";
    opcoes.pastaSchemas400 = platform::programFolder() + "Schemas/V400";
    long duracao = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc)
            return uso();
        const char* valor = argv[++i];
        if (arg == "--pasta")
            opcoes.pasta = valor;
        else if (arg == "--ac-clientes")
            opcoes.autoridadeClientes = valor;
        else if (arg == "--porta")
            opcoes.porta = std::atoi(valor);
        else if (arg == "--schemas")
            opcoes.pastaSchemas = valor;
        else if (arg == "--schemas-400")
            opcoes.pastaSchemas400 = valor;
        else if (arg == "--duracao")
            duracao = std::atol(valor);
        else if (arg == "--sem-resposta")
            opcoes.segundosSemResposta = std::atoi(valor);
        else
            return uso();
    }
    if (opcoes.pasta.empty() || opcoes.autoridadeClientes.empty())
        return uso();

    // The signals are waited for here, never delivered to the server's threads.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    try {
        simulador::Simulador servidor(opcoes);
        std::printf("porta=%d\ntabela=%s\nautoridade=%s\n", servidor.porta(),
                    servidor.tabelaServicos().c_str(), servidor.certificado().autoridade.c_str());
        std::fflush(stdout);
        if (duracao > 0) {
            timespec limite{duracao, 0};
            sigtimedwait(&sinais, nullptr, &limite);
        } else {
            int sinal = 0;
            sigwait(&sinais, &sinal);
        }
        servidor.Parar();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "sefaz-simulador: %s\n", erro.what());
        return 1;
    }
    return 0;
}
