<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>KorvaHost</name>
    <message>
        <source>show this help</source>
        <translation>mostra esta ajuda</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 não recebe valor</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 precisa de um valor</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 foi informado duas vezes</translation>
    </message>
    <message>
        <source>%1 needs two values</source>
        <translation>%1 precisa de dois valores</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opção desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>usage: korva-host %1</source>
        <translation>uso: korva-host %1</translation>
    </message>
    <message>
        <source>options:</source>
        <translation>opções:</translation>
    </message>
    <message>
        <source>%1 needs a whole number from 0, not &apos;%2&apos;</source>
        <translation>%1 precisa de um número inteiro a partir de 0, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs a whole number, not &apos;%2&apos;</source>
        <translation>%1 precisa de um número inteiro, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs an unsigned 32-bit number, not &apos;%2&apos;</source>
        <translation>%1 precisa de um número sem sinal de 32 bits, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs a number, not &apos;%2&apos;</source>
        <translation>%1 precisa de um número, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 needs one of %2, not &apos;%3&apos;</source>
        <translation>%1 aceita %2, não &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 precisa de %2</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memória insuficiente</translation>
    </message>
    <message>
        <source>Creates a new database file DB with deterministic demo data; on a PostgreSQL URL, sets up
the server&apos;s objects when missing and writes the same data into its empty tables.</source>
        <translation>Cria um novo arquivo de banco de dados DB com dados de demonstração determinísticos; numa URL
do PostgreSQL, cria os objetos do servidor que faltarem e grava os mesmos dados nas suas tabelas vazias.</translation>
    </message>
    <message>
        <source>boxes of demo data (default %1)</source>
        <translation>caixas de dados de demonstração (padrão %1)</translation>
    </message>
    <message>
        <source>seed of the generator (default %1)</source>
        <translation>semente do gerador (padrão %1)</translation>
    </message>
    <message>
        <source>Sets the password of the role KORVA_USER (stored as a salted hash) or the seconds the
server&apos;s SYSDATE adds to the clock.</source>
        <translation>Define a senha do papel KORVA_USER (gravada como hash com sal) ou os segundos que o
SYSDATE do servidor soma ao relógio.</translation>
    </message>
    <message>
        <source>Creates the KORVA server&apos;s schemas, tables, settings and packages on the PostgreSQL
database URL (postgresql://user@host:port/db); a second run changes nothing.</source>
        <translation>Cria os esquemas, tabelas, configurações e pacotes do servidor KORVA no banco PostgreSQL
da URL (postgresql://user@host:port/db); uma segunda execução não muda nada.</translation>
    </message>
    <message>
        <source>Runs a statement, or the statements of a script, on one connection in the Oracle dialect
and prints each result tab-separated.</source>
        <translation>Executa um comando, ou os comandos de um script, numa só conexão no dialeto Oracle
e imprime cada resultado separado por tabulações.</translation>
    </message>
    <message>
        <source>usage:</source>
        <translation>uso:</translation>
    </message>
    <message>
        <source>&apos;korva-host COMMAND --help&apos; describes a command&apos;s options.</source>
        <translation>&apos;korva-host COMANDO --help&apos; descreve as opções de um comando.</translation>
    </message>
    <message>
        <source>Messages are in the session&apos;s language: Portuguese, or English with KORVA_LANGUAGE=3
(1 Portuguese, 2 Spanish, 3 English; a Spanish session reads Portuguese).</source>
        <translation>As mensagens seguem o idioma da sessão: português, ou inglês com KORVA_LANGUAGE=3
(1 português, 2 espanhol, 3 inglês; uma sessão em espanhol lê português).</translation>
    </message>
    <message>
        <source>KORVA_LANGUAGE must be 1 (Portuguese), 2 (Spanish) or 3 (English), not &apos;%1&apos;</source>
        <translation>KORVA_LANGUAGE deve ser 1 (português), 2 (espanhol) ou 3 (inglês), não &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>nenhum comando informado</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>comando desconhecido &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;korva-host %1 --help&apos; describes its options.</source>
        <translation>&apos;korva-host %1 --help&apos; descreve as suas opções.</translation>
    </message>
    <message>
        <source>cannot seed: %1</source>
        <translation>não foi possível gravar os dados de demonstração: %1</translation>
    </message>
    <message>
        <source>wrote %1 boxes (seed %2) into the %3</source>
        <translation>%1 caixas gravadas (semente %2): %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; already exists; seed creates a new database</source>
        <translation>&apos;%1&apos; já existe; seed cria um banco de dados novo</translation>
    </message>
    <message>
        <source>cannot seed &apos;%1&apos;: %2</source>
        <translation>não foi possível gravar os dados de demonstração em &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>created &apos;%1&apos; with %2 boxes (seed %3)</source>
        <translation>&apos;%1&apos; criado com %2 caixas (semente %3)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no PostgreSQL URL (postgresql://user@host:port/db); an embedded database file is created with seed</source>
        <translation>&apos;%1&apos; não é uma URL do PostgreSQL (postgresql://user@host:port/db); um arquivo de banco de dados embutido é criado com seed</translation>
    </message>
    <message>
        <source>the KORVA server is set up on the %1</source>
        <translation>o servidor KORVA está configurado: %1</translation>
    </message>
    <message>
        <source>unknown server setting &apos;%1&apos;</source>
        <translation>configuração do servidor desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cannot read script file &apos;%1&apos;: %2</source>
        <translation>não foi possível ler o arquivo de script &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is the database itself</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: é o próprio banco de dados</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: the picture was not made</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: a imagem não foi gerada</translation>
    </message>
    <message>
        <source>Plays the suite&apos;s host: opens DB as its own session, loads the report module and opens
the window &quot;Relatório de Pallets e Produção&quot;.</source>
        <translation>Faz o papel do host do sistema: abre DB como sessão própria, carrega o módulo do relatório e
abre a janela &quot;Relatório de Pallets e Produção&quot;.</translation>
    </message>
    <message>
        <source>the session&apos;s company (default 1)</source>
        <translation>a empresa da sessão (padrão 1)</translation>
    </message>
    <message>
        <source>the session&apos;s language: 1 Portuguese, 2 Spanish, 3 English (default
KORVA_LANGUAGE, else 1); korva-host&apos;s messages follow it</source>
        <translation>o idioma da sessão: 1 português, 2 espanhol, 3 inglês (padrão
KORVA_LANGUAGE, senão 1); as mensagens do korva-host o seguem</translation>
    </message>
    <message>
        <source>the session&apos;s user (default KORVA)</source>
        <translation>o usuário da sessão (padrão KORVA)</translation>
    </message>
    <message>
        <source>open the window modeless and wait until it is closed</source>
        <translation>abre a janela não modal e espera até que seja fechada</translation>
    </message>
    <message>
        <source>unattended: answer message boxes with their default button, save the window as a PNG, close it</source>
        <translation>sem operador: responde às mensagens com o botão padrão, grava a janela como PNG e a fecha</translation>
    </message>
    <message>
        <source>support: raise a database error with TEXT in the window&apos;s first event; with --screenshot
the window its handler opens is saved instead</source>
        <translation>suporte: gera um erro de banco de dados com TEXT no primeiro evento da janela; com
--screenshot é gravada a janela que o tratamento do erro abrir</translation>
    </message>
    <message>
        <source>--language needs 1, 2 or 3, not &apos;%1&apos;</source>
        <translation>--language precisa ser 1, 2 ou 3, não &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--raise needs a text</source>
        <translation>--raise precisa de um texto</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>não foi possível carregar %1: %2</translation>
    </message>
    <message>
        <source>cannot run %1: %2</source>
        <translation>não foi possível executar %1: %2</translation>
    </message>
    <message>
        <source>%1 lacks DBSync, Ex_F_RPalletProducao or LibExit</source>
        <translation>%1 não tem DBSync, Ex_F_RPalletProducao ou LibExit</translation>
    </message>
    <message>
        <source>the error&apos;s handler showed no window to save</source>
        <translation>o tratamento do erro não mostrou nenhuma janela para gravar</translation>
    </message>
    <message>
        <source>the report window was not shown, so there is no picture</source>
        <translation>a janela do relatório não foi mostrada, então não há imagem</translation>
    </message>
    <message>
        <source>a filter set&apos;s name is a word of letters, digits, &apos;-&apos; and &apos;_&apos;, not &apos;%1&apos;</source>
        <translation>o nome de um conjunto de filtros é uma palavra de letras, números, &apos;-&apos; e &apos;_&apos;, não &apos;%1&apos;</translation>
    </message>
    <message>
        <source>cannot save the filter set &apos;%1&apos; in %2</source>
        <translation>não foi possível salvar o conjunto de filtros &apos;%1&apos; em %2</translation>
    </message>
    <message>
        <source>there is no filter set &apos;%1&apos;</source>
        <translation>não existe conjunto de filtros &apos;%1&apos;</translation>
    </message>
    <message>
        <source>company %1 is not in the report window&apos;s list</source>
        <translation>a empresa %1 não está na lista da janela do relatório</translation>
    </message>
    <message>
        <source>the window &quot;%1&quot;</source>
        <translation>a janela &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the save dialog &quot;%1&quot;</source>
        <translation>o diálogo para salvar &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the print dialog</source>
        <translation>o diálogo de impressão</translation>
    </message>
    <message>
        <source>write the listing to a PDF file</source>
        <translation>grava a listagem num arquivo PDF</translation>
    </message>
    <message>
        <source>write the listing to a spreadsheet with its groups, subtotals and outline</source>
        <translation>grava a listagem numa planilha com os seus grupos, subtotais e níveis de tópicos</translation>
    </message>
    <message>
        <source>write the listing&apos;s rows to a flat spreadsheet (sheet &quot;Relatório&quot;)</source>
        <translation>grava as linhas da listagem numa planilha simples (aba &quot;Relatório&quot;)</translation>
    </message>
    <message>
        <source>write the listing&apos;s rows to a CSV file (UTF-8, &quot;;&quot; after each value)</source>
        <translation>grava as linhas da listagem num arquivo CSV (UTF-8, &quot;;&quot; após cada valor)</translation>
    </message>
    <message>
        <source>company N of the window&apos;s list; 0 = all</source>
        <translation>empresa N da lista da janela; 0 = todas</translation>
    </message>
    <message>
        <source>filter on the cold chamber</source>
        <translation>filtra pela câmara fria</translation>
    </message>
    <message>
        <source>filter on the pallet</source>
        <translation>filtra pelo pallet</translation>
    </message>
    <message>
        <source>filter on the warehouse address</source>
        <translation>filtra pelo endereço do almoxarifado</translation>
    </message>
    <message>
        <source>filter on the production order</source>
        <translation>filtra pela ordem de produção</translation>
    </message>
    <message>
        <source>filter on the product</source>
        <translation>filtra pelo produto</translation>
    </message>
    <message>
        <source>filter on the product mix</source>
        <translation>filtra pelo mix de produto</translation>
    </message>
    <message>
        <source>filter on the destination country</source>
        <translation>filtra pelo país de destino</translation>
    </message>
    <message>
        <source>filter on the box label</source>
        <translation>filtra pela etiqueta da caixa</translation>
    </message>
    <message>
        <source>production (or packing) date range</source>
        <translation>período da data de produção (ou de embalagem)</translation>
    </message>
    <message>
        <source>which date --data filters on (default producao)</source>
        <translation>a data que --data filtra (padrão producao)</translation>
    </message>
    <message>
        <source>allocation date range</source>
        <translation>período da data de alocação</translation>
    </message>
    <message>
        <source>slaughter date range</source>
        <translation>período da data de abate</translation>
    </message>
    <message>
        <source>leave out the packing date column</source>
        <translation>omite a coluna da data de embalagem</translation>
    </message>
    <message>
        <source>only product lines that validate palletisation at shipping</source>
        <translation>somente linhas de produto que validam palletização na expedição</translation>
    </message>
    <message>
        <source>the synthetic listing instead of the analytic one</source>
        <translation>a listagem sintética em vez da analítica</translation>
    </message>
    <message>
        <source>save a picture of the window with the filters set</source>
        <translation>grava uma imagem da janela com os filtros preenchidos</translation>
    </message>
    <message>
        <source>run a saved filter set; the filters given beside it override its own</source>
        <translation>executa um conjunto de filtros salvo; os filtros informados junto com ele substituem os dele</translation>
    </message>
    <message>
        <source>save the filters given (and those of --preset) as a set of that name</source>
        <translation>salva os filtros informados (e os de --preset) como um conjunto com esse nome</translation>
    </message>
    <message>
        <source>replace an existing file whose name holds {data} or {hora}</source>
        <translation>substitui um arquivo existente cujo nome contém {data} ou {hora}</translation>
    </message>
    <message>
        <source>--%1 needs a whole number from 0 to 9999999999, not &apos;%2&apos;</source>
        <translation>--%1 precisa de um número inteiro de 0 a 9999999999, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--%1: the field cannot take the character U+%2 of &apos;%3&apos;</source>
        <translation>--%1: o campo não aceita o caractere U+%2 de &apos;%3&apos;</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it exists already (--overwrite replaces it)</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: o arquivo já existe (--overwrite o substitui)</translation>
    </message>
    <message>
        <source>--%1 needs dates as DD/MM/YYYY, not &apos;%2&apos;</source>
        <translation>--%1 precisa de datas como DD/MM/YYYY, não &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--%1: &apos;%2&apos; is not a date</source>
        <translation>--%1: &apos;%2&apos; não é uma data</translation>
    </message>
    <message>
        <source>report needs at least one of --pdf FILE, --xlsx FILE, --xlsx-plano FILE, --csv FILE</source>
        <translation>report precisa de pelo menos uma saída entre --pdf FILE, --xlsx FILE, --xlsx-plano FILE, --csv FILE</translation>
    </message>
    <message>
        <source>nobody is there to answer %1; the report was not written</source>
        <translation>não há ninguém para responder %1; o relatório não foi gravado</translation>
    </message>
    <message>
        <source>the report was not written</source>
        <translation>o relatório não foi gravado</translation>
    </message>
    <message>
        <source>--param needs NAME=TEXT, NAME:n=NUMBER or NAME:d=DD/MM/YYYY[ HH:MM:SS], not &apos;%1&apos;</source>
        <translation>--param precisa de NAME=TEXT, NAME:n=NUMBER ou NAME:d=DD/MM/YYYY[ HH:MM:SS], não &apos;%1&apos;</translation>
    </message>
    <message>
        <source>invalid parameter name &apos;%1&apos;</source>
        <translation>nome de parâmetro inválido &apos;%1&apos;</translation>
    </message>
    <message>
        <source>parameter %1: &apos;%2&apos; is not a number</source>
        <translation>parâmetro %1: &apos;%2&apos; não é um número</translation>
    </message>
    <message>
        <source>parameter %1: &apos;%2&apos; is not a date DD/MM/YYYY[ HH:MM:SS]</source>
        <translation>parâmetro %1: &apos;%2&apos; não é uma data DD/MM/YYYY[ HH:MM:SS]</translation>
    </message>
    <message>
        <source>the session&apos;s company (KORVA.PKG_KORVA.SET_EMPRESA)</source>
        <translation>a empresa da sessão (KORVA.PKG_KORVA.SET_EMPRESA)</translation>
    </message>
    <message>
        <source>print a line of field types under the column names</source>
        <translation>imprime uma linha com os tipos dos campos abaixo dos nomes das colunas</translation>
    </message>
    <message>
        <source>binds a parameter of the statements; repeat for more</source>
        <translation>associa um parâmetro aos comandos; repita para mais de um</translation>
    </message>
    <message>
        <source>a script: &quot;;&quot; ends a statement, a line holding only &quot;/&quot; ends a block</source>
        <translation>um script: &quot;;&quot; termina um comando, uma linha só com &quot;/&quot; termina um bloco</translation>
    </message>
    <message>
        <source>--param %1 is given twice</source>
        <translation>--param %1 foi informado duas vezes</translation>
    </message>
    <message>
        <source>give either a statement or -f FILE, not both</source>
        <translation>informe um comando ou -f FILE, não os dois</translation>
    </message>
    <message>
        <source>sql needs a statement or -f FILE</source>
        <translation>sql precisa de um comando ou de -f FILE</translation>
    </message>
    <message>
        <source>the statement is empty</source>
        <translation>o comando está vazio</translation>
    </message>
    <message>
        <source>the filter set &apos;%1&apos; names filters that no longer exist in the system: %2; the report was not written</source>
        <translation>o conjunto de filtros &apos;%1&apos; tem filtros que não existem mais no sistema: %2; o relatório não foi gravado</translation>
    </message>
    <message>
        <source>The role password in KORVA_ROLE_PASSWORD may hold only letters and digits.</source>
        <translation>A senha do papel em KORVA_ROLE_PASSWORD só pode ter letras e algarismos.</translation>
    </message>
    <message>
        <source>Company %1 is not one of the companies this login may see.</source>
        <translation>A empresa %1 não está entre as empresas que este login pode ver.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no PostgreSQL URL (postgresql://user@host:port/db): companies are granted on a server</source>
        <translation>&apos;%1&apos; não é uma URL PostgreSQL (postgresql://usuario@servidor:porta/banco): empresas são concedidas num servidor</translation>
    </message>
    <message>
        <source>the login must not be empty</source>
        <translation>o login não pode ser vazio</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no company code (a whole number from 1 to 9999)</source>
        <translation>&apos;%1&apos; não é um código de empresa (um número inteiro de 1 a 9999)</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhuma</translation>
    </message>
    <message>
        <source>the login &quot;%1&quot; may see the companies %2 on the %3</source>
        <translation>o login &quot;%1&quot; pode ver as empresas %2 no %3</translation>
    </message>
    <message>
        <source>Lets the login LOGIN see the companies CODE... on the PostgreSQL database URL; the login becomes
a user of the module (it may enable the role KORVA_USER with the role password).</source>
        <translation>Permite ao login LOGIN ver as empresas CODE... no banco PostgreSQL URL; o login passa a ser
usuário do módulo (pode ativar o papel KORVA_USER com a senha do papel).</translation>
    </message>
    <message>
        <source>Takes the companies CODE... from the login LOGIN on the PostgreSQL database URL; without
companies left it is no longer a user of the module.</source>
        <translation>Retira as empresas CODE... do login LOGIN no banco PostgreSQL URL; sem empresas,
ele deixa de ser usuário do módulo.</translation>
    </message>
    <message>
        <source>on a server, the longest wait for a lock (default %1)</source>
        <translation>num servidor, a espera mais longa por um bloqueio (padrão %1)</translation>
    </message>
    <message>
        <source>on a server, the longest a statement runs (default %1)</source>
        <translation>num servidor, o tempo mais longo de um comando (padrão %1)</translation>
    </message>
    <message>
        <source>the argument &quot;%1&quot; is not UTF-8 text; names are taken byte for byte, so it cannot be used</source>
        <translation>o argumento &quot;%1&quot; não é texto UTF-8; os nomes são usados byte a byte, então ele não pode ser usado</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is this program&apos;s own output or error stream</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: é a própria saída ou saída de erros do programa</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is a journal file of the database (%2)</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: é um arquivo de diário do banco de dados (%2)</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: it is named for two outputs</source>
        <translation>Não foi possível gravar o arquivo &quot;%1&quot;: foi informado para duas saídas</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a URL of a kind korva-host does not know: a database is a file or a PostgreSQL URL (postgresql://user@host:port/db)</source>
        <translation>&apos;%1&apos; é uma URL de um tipo que o korva-host não conhece: um banco de dados é um arquivo ou uma URL do PostgreSQL (postgresql://user@host:port/db)</translation>
    </message>
    <message>
        <source>the database &apos;%1&apos; does not exist</source>
        <translation>o banco de dados &apos;%1&apos; não existe</translation>
    </message>
    <message>
        <source>%1: the role password stored there was kept; KORVA_ROLE_PASSWORD sets it only where none is stored; &apos;korva-host server-setting URL role_password NEW&apos; replaces it</source>
        <translation>%1: a senha do papel gravada ali foi mantida; KORVA_ROLE_PASSWORD só a define onde nenhuma está gravada; &apos;korva-host server-setting URL role_password NOVA&apos; a substitui</translation>
    </message>
    <message>
        <source>cannot write the setting %1 into &apos;%2&apos;: %3</source>
        <translation>não foi possível gravar a configuração %1 em &apos;%2&apos;: %3</translation>
    </message>
    <message>
        <source>the database file is read-only</source>
        <translation>o arquivo do banco de dados é somente leitura</translation>
    </message>
    <message>
        <source>no display can be reached to show the window (%1); QT_QPA_PLATFORM=offscreen draws it without one</source>
        <translation>nenhuma tela pode ser alcançada para mostrar a janela (%1); QT_QPA_PLATFORM=offscreen a desenha sem tela</translation>
    </message>
    <message>
        <source>DISPLAY and WAYLAND_DISPLAY are not set</source>
        <translation>DISPLAY e WAYLAND_DISPLAY não estão definidas</translation>
    </message>
    <message>
        <source>the filter set &apos;%1&apos; is kept in &apos;%2&apos;, which holds %3 bytes; a file of filter sets may hold at most %4 bytes (1 MB)</source>
        <translation>o conjunto de filtros &apos;%1&apos; fica em &apos;%2&apos;, que tem %3 bytes; um arquivo de conjuntos de filtros pode ter no máximo %4 bytes (1 MB)</translation>
    </message>
    <message>
        <source>the filter set &apos;%1&apos; is kept in &apos;%2&apos;, which cannot be read: it is not written as a settings file ([section] and NAME=VALUE lines)</source>
        <translation>o conjunto de filtros &apos;%1&apos; fica em &apos;%2&apos;, que não pode ser lido: não está escrito como um arquivo de configurações (linhas [seção] e NOME=VALOR)</translation>
    </message>
    <message>
        <source>the filter set &apos;%1&apos; in &apos;%2&apos; holds %3 characters for --%4; a filter&apos;s value may hold at most %5</source>
        <translation>o conjunto de filtros &apos;%1&apos; em &apos;%2&apos; tem %3 caracteres em --%4; o valor de um filtro pode ter no máximo %5</translation>
    </message>
    <message>
        <source>--%1 needs a code; an empty one would be taken as every code</source>
        <translation>--%1 precisa de um código; um vazio seria tomado como todos os códigos</translation>
    </message>
    <message>
        <source>--%1: the code holds only blank or invisible characters (%2), which the field shows as empty</source>
        <translation>--%1: o código tem só caracteres em branco ou invisíveis (%2), que o campo mostra vazio</translation>
    </message>
    <message>
        <source>Runs the report window without a person: sets the filters as a user would and writes
the analytic (or synthetic) listing to a PDF file (with bookmarks for its groups), to an
xlsx file that keeps its groups and subtotals, and its rows, in the listing&apos;s columns under
its headings, to a flat xlsx or a CSV file: at least one of them. Each file replaces its
target only when the whole run is complete. Message boxes are printed as
&quot;dialog: KIND: TEXT&quot; and answered with their default button. A file name may hold
{data} (today, yyyy-mm-dd) and {hora} (hhmm); such a file that exists is refused
unless --overwrite is given, also when another run creates it meanwhile. A saved
set (--preset) that names what no longer exists stops the run. The session&apos;s language
is KORVA_LANGUAGE (1 Portuguese, the default; 3 English), also for these messages.</source>
        <translation>Executa a janela do relatório sem operador: preenche os filtros como um usuário faria e grava
a listagem analítica (ou sintética) num arquivo PDF (com marcadores para os seus grupos), num
arquivo xlsx que mantém os seus grupos e subtotais, e as suas linhas, nas colunas da listagem e
sob os seus títulos, numa planilha xlsx simples ou num arquivo CSV: pelo menos um deles. Cada
arquivo substitui o seu destino só quando toda a execução termina. As mensagens são impressas
como &quot;dialog: KIND: TEXT&quot; e respondidas com o botão padrão. Um nome de arquivo pode conter
{data} (hoje, aaaa-mm-dd) e {hora} (hhmm); um arquivo assim que já existe é recusado, a não
ser com --overwrite, também quando outra execução o cria nesse meio-tempo. Um conjunto salvo
(--preset) que cita o que não existe mais interrompe a execução. O idioma da sessão é
KORVA_LANGUAGE (1 português, o padrão; 3 inglês), também para estas mensagens.</translation>
    </message>
    <message>
        <source>the database URL &apos;%1&apos; holds a password, which is refused: give it in the password file (PGPASSFILE), the service file or PGPASSWORD</source>
        <translation>a URL do banco de dados &apos;%1&apos; traz uma senha, o que é recusado: informe-a no arquivo de senhas (PGPASSFILE), no arquivo de serviços ou em PGPASSWORD</translation>
    </message>
</context>
</TS>
