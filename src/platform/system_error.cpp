// System error reasons in Portuguese for the messages users see.
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string descricaoErro(int numeroErro) {
    switch (numeroErro) {
        case ENOENT:
            return "arquivo ou pasta não encontrado";
        case EACCES:
        case EPERM:
            return "permissão negada";
        case ENOSPC:
            return "não há espaço livre no disco";
        case EDQUOT:
            return "cota de disco excedida";
        case EROFS:
            return "o disco está protegido contra gravação";
        case EEXIST:
            return "o arquivo já existe";
        case ENOTDIR:
            return "um dos nomes do caminho não é uma pasta";
        case EISDIR:
            return "o caminho é uma pasta";
        case ENOTEMPTY:
            return "a pasta não está vazia";
        case EBUSY:
        case ETXTBSY:
            return "o arquivo está em uso";
        case EAGAIN:
            return "recurso temporariamente indisponível";
        case ENAMETOOLONG:
            return "nome de arquivo longo demais";
        case EMFILE:
        case ENFILE:
            return "arquivos abertos demais";
        case EIO:
            return "erro de leitura ou gravação no disco";
        case ELOOP:
            return "ligações simbólicas em círculo no caminho";
        case ENOEXEC:
            return "o arquivo não é um programa executável";
        case EINTR:
            return "operação interrompida";
        default:
            return std::strerror(numeroErro);
    }
}

}  // namespace platform
