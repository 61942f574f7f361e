// Requests keep the language they are typed in: Spanish ones of any length stay as typed, the
// words a text is to show never decide the language, and real English, Portuguese and French
// requests are still rewritten into Spanish. With the app's own lexicon and recogniser, and through
// the request box.
#include "SesionDePrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "video/model/Casos.h"
#include "video/model/Superpuesto.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/Lexico.h"
#include "video/requests/ReconocedorIdioma.h"
#include "video/requests/ReglasVideo.h"

#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using Tipo = EdicionVideo::Paso::Tipo;

// Four data-driven tests at two depths. espanolSinTocar and otrosIdiomas call Lexico::traducir
// directly and check the language code and the Spanish text it returns. porPedir and
// palabrasComoSeEscriben type the request into a session and check the finished step and the
// overlay it leaves. Qt Test calls each _data slot to fill a table, then runs the test of the same
// name once per row, with init() before each row. The fake service and the shared rules outlive a
// row, so init() resets both.
class PruebaIdiomaPedidos : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;

private slots:
    // Runs once before the first test. What is set up here has to last for all the rows; what a
    // row can change is put back in init() instead.
    void initTestCase()
    {
        // Owned by the test object, so the same fake serves every row and is destroyed with the
        // class. The two tests that open a session register a handler on it, which is why it must
        // exist before they run.
        servicio_ = std::make_unique<ServicioFalso>();
        nombrarPasosConReglas();
    }
    // Runs once after the last test and passes an empty set of rule names, so that those in use
    // during the tests are not left in force afterwards.
    void cleanupTestCase() { usarNombresDeReglas({}); }
    // Runs before every row, not just once per test function, so rows can run in any order or
    // alone and still start from the same state.
    void init()
    {
        // Drops what the previous row left on the fake, handlers included, so a test that needs
        // one has to register it again in its own body, as porPedir and palabrasComoSeEscriben do.
        servicio_->limpiar();
        // The rules are a single shared instance that the sessions read, so factory data is put
        // back before each row. The expected answers below are written for those factory rules and
        // would not hold with others.
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
    }

    // Qt Test pairs a table with its test by name alone: X_data feeds X. Renaming one slot without
    // the other leaves the test without its columns, and its QFETCH lines then fail at run time,
    // not when compiling.
    void espanolSinTocar_data();
    void espanolSinTocar();
    void otrosIdiomas_data();
    void otrosIdiomas();
    void porPedir_data();
    void porPedir();
    void palabrasComoSeEscriben_data();
    void palabrasComoSeEscriben();
};

// Fills one column, because the expected result is the same for every row: code "es" and the text
// unchanged. A new Spanish request is added as one more string, with no expected value beside it.
void PruebaIdiomaPedidos::espanolSinTocar_data()
{
    QTest::addColumn<QString>("texto");
    // Built from the requests the editor is asked, from three words to fifteen.
    const char* const pedidos[] = {
        "quita el principio",
        "quita las pausas",
        "divide en 3 partes",
        "recorta a la mitad",
        "quita donde nadie habla",
        "pon un corazón",
        "subtitula el vídeo",
        "quita la estampa 🔥",
        "hazlo más grande",
        "ponlo en rojo y azul",
        "mueve el título arriba",
        "pon la estampa de estrella arriba",
        "pon la estampa de estrella arriba o en el medio",
        "pon una estrella arriba a la derecha",
        "pon un corazón abajo a la izquierda durante 5 segundos",
        "quita los primeros 10 segundos del vídeo",
        "quita los últimos 2,5 s del segundo clip",
        "quita del 0:14 al 0:17 y del 1:05 al 1:30",
        "quita donde sale el perro con su dueño",
        "quita las partes donde no sale el perro",
        "quita las partes sin el gato por favor",
        "quita lo que no toca al perro",
        "silencia las partes donde no sale una persona",
        "acelera las partes donde no hay nadie",
        "quita las partes donde no sale nadie",
        "quita donde no hay nadie",
        "quita las partes donde no se ve a nadie",
        "quita donde están los niños",
        "quita donde aparecen carros en la calle",
        "divide el vídeo donde sale el gato",
        "divide el vídeo en nueve partes iguales",
        "divídelo en cuartos y quita el último",
        "corta por la mitad y deja la primera",
        "deja solo la primera mitad del vídeo",
        "deja solo del 0:12 al 0:18 y quita lo demás",
        "quédate solo con la segunda parte",
        "recorta del 0:05 al 0:20 por favor",
        "acelera del 0:10 al 0:20 al doble",
        "silencia del 0:05 al 0:08 que se oye mal",
        "silencia el principio y el final del vídeo",
        "acelera el final un poco",
        "quita el final del primer clip",
        "quita el sexto pedazo del vídeo",
        "quita el trozo número 3",
        "quita la segunda parte durante 3 segundos",
        "quita unos 3 segundos del principio",
        "quita donde me equivoqué al hablar",
        "quita donde me trabé y los errores",
        "quita las pausas y los silencios largos",
        "quita los silencios del principio y del final",
        "quita las partes donde no se dice nada",
        "que empiece un poquito después",
        "que termine un poco antes",
        "corta un poco más al principio",
        "un poco menos del último corte",
        "deshaz el último recorte que hice",
        "vuelve atrás el último cambio",
        "pon un texto que diga Hola mundo arriba",
        "pon un título grande Hola al final",
        "pon un letrero grande Oferta abajo durante 5 segundos",
        "pon el texto Hola mundo en el segundo clip",
        "pon el título: Mi viaje al principio",
        "escribe Feliz cumpleaños en el segundo clip",
        "añade un texto con el texto Hola durante 5 segundos",
        "pon un texto que diga al final",
        "pon lo que dice como subtítulos",
        "pon subtítulos de lo que se dice en el vídeo",
        "pon «Hola, mundo» arriba en grande",
        "cambia oferta por rebajas en el letrero",
        "cámbialo por Hola y ponlo en rojo",
        "mueve el texto un poco más abajo",
        "pon el texto en el centro del vídeo",
        "quita el texto del principio",
        "dibuja un Hola arriba en rojo",
        "dibuja «feliz cumpleaños» abajo a la derecha",
        "dibuja un círculo rojo alrededor del gato",
        "dibuja una flecha que apunte al perro",
        "pon una estampa de fuego al final",
        "pon un gato en la esquina de arriba",
        "quita la estampa y el texto del final",
        "pon música de fondo a todo el vídeo",
        "pon esta canción de fondo y baja el volumen",
        "baja la música cuando hablo",
        "sube la música al final del vídeo",
        "quita la música del segundo clip",
        "pon una transición entre las partes",
        "pon un fundido entre el primer clip y el segundo",
        "quita las transiciones de todo el vídeo",
        "añade un clip al final del vídeo",
        "junta los dos vídeos en uno",
        "ponlo en blanco y negro",
        "ponle un filtro retro a todo el vídeo",
        "más brillo y menos saturación",
        "sube las sombras y más nitidez",
        "aclara el vídeo un poco porque está oscuro",
        "oscurece un poco el final",
        "quita el fondo y desenfócalo",
        "cambia el fondo por una playa",
        "pon un fondo azul detrás de la persona",
        "hazlo vertical para las historias",
        "hazla cuadrada con bordes negros",
        "gira el vídeo y enderézalo un poco",
        "acércalo un poco a la cara",
        "aleja el vídeo para que se vea todo",
        "voltea el vídeo de lado",
        "quítalo todo menos el principio",
        "divide aquí donde está el reproductor",
        "quita la parte donde sale el perro en la playa",
        "silencia las partes sin el perro y acelera las pausas",
        "quita del minuto uno al minuto dos y medio",
        "deja solo los primeros 90 segundos del vídeo y quita el resto",
        "pon un texto que diga Mi viaje a la playa arriba durante diez segundos",
        "quita las partes donde no sale el gato y pon música de fondo al final",
        // Words Portuguese spells the same way («gente», «aquí», «voz») leave these Spanish.
        "silencia las partes sin gente",
        "acelera la parte con gente",
        "pon en blanco y negro las partes con gente",
        "corta aquí",
        "sube la voz al final",
        "pon un letrero: Feliz cumple Ana, te queremos",
    };
    // The request itself is the row's tag, so a failure names the sentence that broke and one row
    // can be run alone from the command line. The literals are UTF-8 bytes and have to be decoded
    // with fromUtf8, or accents, «» and emoji would reach the lexicon damaged.
    for (const char* t : pedidos)
        QTest::newRow(t) << QString::fromUtf8(t);
    // The words to show after a title word or «escribe» are the text's, not the request's.
    const char* const conPalabrasAjenas[] = {
        "pon un subtítulo Welcome to the show",
        "pon un título Welcome to the show arriba",
        "pon un letrero Sale today at noon",
        "pon un rótulo Coming soon to theaters",
        "escribe Thank you for watching al final",
        "pon un texto Obrigado por assistir",
        "pon un título Bienvenue à la maison",
    };
    // These rows join the same table and meet the same two checks. In «pon un título Welcome to
    // the show arriba» four of the seven words are English, yet the request must count as Spanish
    // and come back whole, with nothing inside the title translated.
    for (const char* t : conPalabrasAjenas)
        QTest::newRow(t) << QString::fromUtf8(t);
}

// Checks that a Spanish request passes through the translation step as if it were not there.
void PruebaIdiomaPedidos::espanolSinTocar()
{
    QFETCH(QString, texto);
    const Lexico::Traduccion t = Lexico::traducir(texto, Lexico::porDefecto(), ::reconocedorDelSistema());
    // The code is compared first, and QCOMPARE leaves the function when it fails. A wrongly
    // recognised language is therefore reported as such, and not as a confusing difference between
    // two texts.
    QCOMPARE(t.codigo, QStringLiteral("es"));
    // The comparison is exact: capitals, accents, spacing and punctuation all count. Tidying the
    // text, such as trimming it or lowering its case, would break rows like «pon un texto que diga
    // Hola mundo arriba».
    QCOMPARE(t.texto, texto);
}

// Pairs each foreign request with the exact Spanish wording expected, not just one with the same
// meaning. The wording follows the phrase that matched: «Cut the end of the video» expects
// «vídeo», while «Keep only the first half of the video» expects «video». Changing the lexicon's
// output for a phrase means going over the rows that contain it.
void PruebaIdiomaPedidos::otrosIdiomas_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("espanol");

    // Each request with the Spanish its readers are to see: the words shown as typed, the rest
    // as a Spanish speaker would have written it.
    struct Fila {
        // One of "en", "pt" or "fr" in these rows. It stands first here so that the table reads by
        // language, though the test's columns begin with the text.
        const char* codigo;
        const char* texto;
        // Words to be shown stay in their own language inside the Spanish sentence: «Ajoute un
        // texte qui dit Bonjour en haut» becomes «pon un texto que diga Bonjour arriba», where
        // only the part around «Bonjour» changes.
        const char* espanol;
    };
    const Fila filas[] = {
        {"en", "Remove the pauses", "quita las pausas"},
        {"en", "Remove the beginning", "quita el principio"},
        {"en", "Cut the end of the video", "quita el final del vídeo"},
        {"en", "Remove the parts where the dog does not appear", "quita las partes donde no sale el perro"},
        {"en", "Add a title that says Hello World at the top for 5 seconds",
         "pon un título que diga Hello World arriba durante 5 segundos"},
        {"en", "Put some background music at the end of the video", "pon música de fondo al final del video"},
        {"en", "Please remove the first ten seconds of this video",
         "por favor quita los primeros diez segundos de este vídeo"},
        {"en", "Keep only the first half of the video", "deja solo la primera mitad del video"},
        {"en", "Mute the video from 0:05 to 0:12", "silencia el vídeo desde 0:05 a 0:12"},
        {"en", "Speed up the last half", "acelera la última mitad"},
        {"en", "Split the video in two", "divide el vídeo en dos"},
        {"en", "Add a star sticker at the top", "pon una estampa de estrella arriba"},
        {"en", "Put a heart at the bottom left", "pon un corazón abajo a la izquierda"},
        {"en", "Remove where the cat appears", "quita donde sale el gato"},
        {"en", "Make it black and white", "ponlo en blanco y negro"},
        {"en", "Undo the last cut", "deshaz el último corte"},
        {"en", "Remove the silences please", "quita los silencios por favor"},
        {"en", "Add a song in the background", "pon una canción de fondo"},
        {"en", "Put the title Summer at the top of the video", "pon el título Summer arriba del video"},
        {"en", "Cut a little more", "quita un poco más"},
        {"pt", "Remova os primeiros dez segundos do vídeo, por favor",
         "quita los primeros diez segundos del vídeo, por favor"},
        {"pt", "Acelere do 0:10 até 0:20", "acelera del 0:10 hasta 0:20"},
        {"pt", "Silencie a primeira metade", "silencia la primera mitad"},
        {"pt", "Coloque um texto dizendo Olá no início do vídeo", "pon un texto que diga Olá al principio del vídeo"},
        {"pt", "Tire as pausas onde ninguém fala", "quita las pausas donde nadie habla"},
        {"pt", "Remova os últimos 5 segundos", "quita los últimos 5 segundos"},
        {"pt", "Corte o vídeo ao meio", "corta el vídeo a la mitad"},
        {"pt", "Tire o som do início", "silencia el sonido del principio"},
        {"pt", "Coloque uma estrela no canto superior direito", "pon una estrella arriba a la derecha"},
        {"pt", "Divida o vídeo em duas partes", "divide el vídeo en dos partes"},
        {"pt", "Tire as partes onde o gato não aparece", "quita las partes donde no sale el gato"},
        {"pt", "Coloque uma música de fundo no vídeo inteiro", "pon una canción de fondo en todo el vídeo"},
        {"pt", "Deixe em preto e branco", "ponlo en blanco y negro"},
        {"pt", "Desfaça o último corte", "deshaz el último corte"},
        {"pt", "Remova a parte onde o cachorro aparece", "quita la parte donde sale el perro"},
        {"pt", "Adicione um título dizendo Olá no começo", "pon un título que diga Olá al principio"},
        {"pt", "Silencie do 0:05 até 0:10", "silencia del 0:05 hasta 0:10"},
        {"pt", "Corte um pouco mais do final", "corta un poco más del final"},
        {"fr", "Enlève les dix premières secondes de la vidéo, s'il te plaît",
         "quita los diez primeros segundos del vídeo, por favor"},
        {"fr", "Coupe le son de 5 à 10", "silencia de 5 a 10"},
        {"fr", "Enlève le début", "quita el principio"},
        {"fr", "Coupe la fin de la vidéo", "quita el final del vídeo"},
        {"fr", "Accélère pendant 3 secondes au début", "acelera durante 3 segundos al principio"},
        {"fr", "Ajoute un texte qui dit Bonjour en haut", "pon un texto que diga Bonjour arriba"},
        {"fr", "Mets la vidéo en noir et blanc", "pon el vídeo en blanco y negro"},
        {"fr", "Supprime les pauses de la vidéo", "borra las pausas del vídeo"},
        {"fr", "Divise la vidéo en deux parties", "divide el vídeo en dos partes"},
        {"fr", "Annule la dernière coupe", "deshaz el último corte"},
        {"fr", "Enlève les parties où le chat n'apparaît pas", "quita las partes donde no sale el gato"},
        {"fr", "Mets une étoile en haut à droite", "pon una estrella arriba a la derecha"},
        {"en", "Undo the last change", "deshaz el último cambio"},
        {"en", "Remove the parts where nobody appears", "quita las partes donde no sale nadie"},
        {"en", "add a title Welcome to the show", "pon un título Welcome to the show"},
        {"pt", "Acelera a parte com gente", "Acelera la parte con gente"},
        {"pt", "Divida o vídeo aqui", "divide el vídeo aqui"},
        {"pt", "Tire a voz do começo", "quita la voz del principio"},
        {"pt", "Silencie as partes com gente", "silencia las partes con gente"},
        {"pt", "Tire as partes onde não aparece ninguém", "quita las partes donde no sale nadie"},
        {"pt", "Coloque uma legenda aqui", "pon un subtítulo aqui"},
        {"pt", "Tire as partes sem gente", "quita las partes sin gente"},
        {"pt", "Abaixe a voz no final", "baja la voz al final"},
        {"pt", "Acelere os momentos sem ninguém", "acelera los momentos sin nadie"},
        {"pt", "Corte aqui", "corta aquí"},
        {"pt", "Deixe só a parte com gente", "deja solo la parte con gente"},
        {"pt", "Remova as pausas da voz", "quita las pausas de la voz"},
        {"fr", "Ajoute un titre Joyeux anniversaire Marie", "pon un título Joyeux anniversaire Marie"},
        {"pt", "Adicione um texto Bem-vindo ao nosso canal", "pon un texto Bem-vindo ao nosso canal"},
        // People, in each language.
        {"fr", "coupe le son des parties avec des gens", "silencia las partes con gente"},
        {"fr", "supprime où apparaît une personne", "borra donde sale una persona"},
        {"fr", "garde seulement les parties avec des gens", "deja solo las partes con gente"},
        {"fr", "enlève les parties où il y a quelqu'un", "quita las partes donde hay alguien"},
        {"en", "remove where someone appears", "quita donde sale alguien"},
        {"en", "mute where there are people", "silencia donde hay gente"},
        {"en", "keep only the parts with somebody", "deja solo las partes con alguien"},
        {"pt", "tire as partes com alguém", "quita las partes con alguien"},
        {"pt", "silencie onde tem gente", "silencia donde hay gente"},
        {"pt", "remova onde aparece uma pessoa", "quita donde sale una persona"},
    };
    // Values go in by position and must follow the order of the addColumn calls, text, code,
    // Spanish, which is not the order of the struct's fields. All three are QString, so swapping
    // two would compile and pass Qt's type check, and would show only as failing comparisons.
    for (const Fila& f : filas)
        QTest::newRow(f.texto) << QString::fromUtf8(f.texto) << QString::fromUtf8(f.codigo) << QString::fromUtf8(f.espanol);
}

// Checks the language and the rewriting together, since a right code with a poor rewriting, or the
// reverse, would still give the editor the wrong request.
void PruebaIdiomaPedidos::otrosIdiomas()
{
    QFETCH(QString, texto);
    QFETCH(QString, codigo);
    QFETCH(QString, espanol);
    const Lexico::Traduccion t = Lexico::traducir(texto, Lexico::porDefecto(), ::reconocedorDelSistema());
    // Comes before the text for the same reason as in the Spanish test: most wrong translations
    // are easier to understand once the chosen language is known to be right.
    QCOMPARE(t.codigo, codigo);
    QCOMPARE(t.texto, espanol);
}

// Gives the whole outcome of a typed request: the answer in the conversation, the words on the
// overlay and the language line of the log. The times rest on the scene built in porPedir, a 20 s
// video with the playhead at 7 s. An overlay of 3 s put at the playhead thus reads «0:07 a 0:10»,
// and one put at the end «0:17 a 0:20».
void PruebaIdiomaPedidos::porPedir_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("encima");  // the words of the newest overlay
    QTest::addColumn<QString>("idioma");  // the request log's language line; none for Spanish

    // No quotes and no «que diga» mark where the words begin; the title word alone has to do it.
    // The empty last column demands that no language line is logged, although most of the sentence
    // is English.
    QTest::newRow("subtítulo en inglés")
        << "pon un subtítulo Welcome to the show" << "Puse «Welcome to the show» de 0:07 a 0:10." << "Welcome to the show"
        << "";
    // Here a Spanish place follows the English words. «arriba» must end them and be taken as the
    // position, so it is missing from both the answer and the overlay.
    QTest::newRow("título en inglés arriba")
        << "pon un título Welcome to the show arriba" << "Puse «Welcome to the show» de 0:07 a 0:10."
        << "Welcome to the show" << "";
    // «al final» is cut from the words and also sets the time: the video lasts 20 s and the
    // overlay 3 s, so it starts at 20 - 3 = 17 and the answer says «0:17 a 0:20».
    QTest::newRow("escribe en inglés")
        << "escribe Thank you for watching al final" << "Puse «Thank you for watching» de 0:17 a 0:20."
        << "Thank you for watching" << "";
    // The Spanish «o» between two places must not make the request look Portuguese, where it is an
    // article. This is also the one row here placed neither at the playhead nor at the end: it is
    // expected from 0:08 although the playhead is at 0:07.
    QTest::newRow("estampa con o")
        << "pon la estampa de estrella arriba o en el medio" << "Puse ⭐️ de 0:08 a 0:11." << "⭐️" << "";
    // A colon after any title word leads into the words, commas and all.
    QTest::newRow("letrero con dos puntos")
        << "pon un letrero: Feliz cumple Ana, te queremos" << "Puse «Feliz cumple Ana, te queremos» de 0:07 a 0:10."
        << "Feliz cumple Ana, te queremos" << "";
    QTest::newRow("rótulo con dos puntos")
        << "pon un rótulo: Gran oferta" << "Puse «Gran oferta» de 0:07 a 0:10." << "Gran oferta" << "";
    // The lead-in is translated; the words after it are shown as typed.
    QTest::newRow("título pedido en inglés")
        << "add a title Welcome to the show" << "Puse «Welcome to the show» de 0:07 a 0:10." << "Welcome to the show"
        << "Idioma: Inglés → «pon un título Welcome to the show»";
    // The log line holds the rewritten request in full, so this row checks two things at once: the
    // lead-in became «pon un texto» and «Bem-vindo ao nosso canal» was left alone. The arrow, the
    // quotes and the language's Spanish name are part of the compared text.
    QTest::newRow("texto pedido en portugués")
        << "adicione um texto Bem-vindo ao nosso canal" << "Puse «Bem-vindo ao nosso canal» de 0:07 a 0:10."
        << "Bem-vindo ao nosso canal" << "Idioma: Portugués → «pon un texto Bem-vindo ao nosso canal»";
    QTest::newRow("título pedido en francés")
        << "ajoute un titre Joyeux anniversaire Marie" << "Puse «Joyeux anniversaire Marie» de 0:07 a 0:10."
        << "Joyeux anniversaire Marie" << "Idioma: Francés → «pon un título Joyeux anniversaire Marie»";
}

// Typed into the request box: a language line in the record only for a request in another
// language, and the overlay shows the words as they were typed.
void PruebaIdiomaPedidos::porPedir()
{
    QFETCH(QString, pedido);
    QFETCH(QString, respuesta);
    QFETCH(QString, encima);
    QFETCH(QString, idioma);

    // These requests must be settled without asking the service, so any call to it counts as a
    // failure. The handler is registered before pedir(), or a call could arrive with nothing there
    // to report it.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
        // Calls qFail directly because the QFAIL macro ends with a bare return, which would not
        // compile in a lambda that has to return an answer. It only records the failure; execution
        // goes on, so the lambda still replies, with an error status.
        QTest::qFail("No debía preguntarle a Tavro", __FILE__, __LINE__);
        return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
    });
    // A new scene for each row, so the session starts without steps or overlays from another
    // request. The check for exactly one overlay further down depends on it.
    EscenaSesion e({20.0}, QStringLiteral("0-20"));
    e.dejarLista();
    // Fixes the playhead at 7 s. Requests that give no time are placed there, so this number and
    // the «0:07» in the expected answers have to change together.
    e.sesion->ponerReproductor([] { return 7.0; });

    e.sesion->pedir(pedido, {});
    // The answer arrives through the event loop, which this macro keeps running while it waits, up
    // to 20 s. The emptiness test must come first, because back() on an empty list is not valid.
    // The wait ends on the first last step that is not «pensando», whatever its type, so an error
    // is seen at once and does not use up the whole time.
    QTRY_VERIFY_WITH_TIMEOUT(!e.sesion->pasos().isEmpty() && e.sesion->pasos().back().tipo != Tipo::pensando, 20000);
    const EdicionVideo::Paso& paso = e.sesion->pasos().back();
    // The wait accepts any outcome, so success has to be checked separately.
    QCOMPARE(paso.tipo, Tipo::hecho);
    QCOMPARE(paso.texto, respuesta);
    // Exactly one overlay: a request split into two, or one that placed nothing, stops here. It
    // also guarantees that back() on the next line has an element to return.
    QCOMPARE(e.sesion->superpuestos().size(), 1);
    QCOMPARE(e.sesion->superpuestos().back().obtenerEtiqueta(), encima);

    // value(0) gives a default value when there is no first entry, where an index would assert, so
    // a missing record is reported by the QVERIFY below. That check must stay ahead of the loop,
    // which reads through the pointer.
    const Bitacora::Registro* registro = Bitacora::compartida().buscarRegistro(e.sesion->registros().value(0));
    QVERIFY(registro);
    // Gathers every language line instead of stopping at the first, so that a line logged twice is
    // noticed too.
    QStringList idiomas;
    for (const Bitacora::Traza& t : registro->trazas)
        if (t.texto.startsWith(QStringLiteral("Idioma: ")))
            idiomas.append(t.texto);
    // Compares whole lists: an empty column requires no language line at all, and a filled one
    // requires exactly that line, once.
    QCOMPARE(idiomas, idioma.isEmpty() ? QStringList{} : QStringList{idioma});
}

// Each row sets a request beside a Spanish twin that must give the same result. The difficulty is
// where the words end. In «Meet me at 10:30» the time lies far beyond a 20 s video and stays in
// the title, while in «Hello at 0:05» it falls inside the video, so the title is «Hello» and it
// shows from 0:05 to 0:08. Place phrases divide the same way: «Dinner at eight» is kept whole, but
// «at the end» after «Hello» is a position.
void PruebaIdiomaPedidos::palabrasComoSeEscriben_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("gemelo");  // the same request in Spanish
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QString>("encima");

    struct Fila {
        const char* pedido;
        // Usually the Spanish form of the request. Where the request is already Spanish, the twin
        // differs only in its quotes: «pon un título Nos vemos a las 5» is paired with the same
        // title inside «», which must give the same words.
        const char* gemelo;
        const char* encima;
        // Used only when donde is null. The overlay lasts 3 s, so true stands for «0:17 a 0:20»
        // and false for «0:07 a 0:10».
        bool alFinal;  // placed at the end of the 20 s video, else at the playhead (0:07)
        // Takes precedence over alFinal, and the rows that need no special time simply leave it
        // out. A duration keeps the playhead as its start: «for 5 seconds» gives 7 + 5 = 12, hence
        // «0:07 a 0:12». A range such as «from 0:02 to 0:06» replaces both ends.
        const char* donde = nullptr;  // else where a time in the request places it
    };
    const Fila filas[] = {
        // Words that begin with a phrase of the lexicon are still the words.
        {"add a title The End", "pon un título The End", "The End", false},
        {"add a text The end of the trip", "pon un texto The end of the trip", "The end of the trip", false},
        // «fin» is Spanish too: the twin, and so the request, puts it at the end.
        {"ajoute un titre La fin", "pon un título La fin", "La fin", true},
        {"adicione um título O fim", "pon un título O fim", "O fim", false},
        {"put a text Remove the end", "pon un texto Remove the end", "Remove the end", false},
        // A preposition inside the words is part of them.
        {"add a title Coffee with friends", "pon un título Coffee with friends", "Coffee with friends", false},
        {"add a title Happy birthday from all of us", "pon un título Happy birthday from all of us",
         "Happy birthday from all of us", false},
        {"add a title Dinner at eight", "pon un título Dinner at eight", "Dinner at eight", false},
        {"ajoute un titre Bienvenue à la fête", "pon un título Bienvenue à la fête", "Bienvenue à la fête", false},
        {"add a text that says Coffee with friends", "pon un texto que diga Coffee with friends", "Coffee with friends",
         false},
        // A place in the lead-in's language ends them.
        {"add a title Hello at the end", "pon un título Hello al final", "Hello", true},
        {"ajoute un titre Bonjour à la fin", "pon un título Bonjour al final", "Bonjour", true},
        {"adicione um título Olá no fim", "pon un título Olá al final", "Olá", true},
        {"add a text that says Coffee with friends at the end", "pon un texto que diga Coffee with friends al final",
         "Coffee with friends", true},
        // Quoted, the words are taken whole, a place phrase inside them included.
        {"add a title «Dinner at the end»", "pon un título «Dinner at the end»", "Dinner at the end", false},
        {"add a title «Hasta el final»", "pon un título «Hasta el final»", "Hasta el final", false},
        {"add a title \"Coffee with friends\" at the end", "pon un título \"Coffee with friends\" al final",
         "Coffee with friends", true},
        {"ajoute un titre « La fin du voyage »", "pon un título « La fin du voyage »", "La fin du voyage", false},
        {"adicione um título \"Olá no fim\"", "pon un título \"Olá no fim\"", "Olá no fim", false},
        // Single quotes quote too; an apostrophe inside a word is no quote.
        {"add a title 'Coffee at the end'", "pon un título 'Coffee at the end'", "Coffee at the end", false},
        {"add a title ‘Coffee at the end’", "pon un título ‘Coffee at the end’", "Coffee at the end", false},
        {"add a title 'Don't stop' at the end", "pon un título 'Don't stop' al final", "Don't stop", true},
        {"ajoute un titre ‘L'été à la fin’", "pon un título ‘L'été à la fin’", "L'été à la fin", false},
        {"adicione um título 'Olá no fim'", "pon un título 'Olá no fim'", "Olá no fim", false},
        {"pon un título 'Café al final'", "pon un título ‘Café al final’", "Café al final", false},
        // An apostrophe that shortens a year after a blank is no quote either.
        {"add a title 'Summer '24'", "pon un título 'Summer '24'", "Summer '24", false},
        {"add a title 'Summer '24' at the end", "pon un título 'Summer '24' al final", "Summer '24", true},
        // A number after a preposition is part of the words unless it says when in the video.
        {"add a title See you at 5", "pon un título See you at 5", "See you at 5", false},
        {"add a title Meet me at 10:30", "pon un título Meet me at 10:30", "Meet me at 10:30", false},
        {"add a title Open from 9 to 5", "pon un título Open from 9 to 5", "Open from 9 to 5", false},
        {"add a title Sale for 3 days", "pon un título Sale for 3 days", "Sale for 3 days", false},
        {"add a title Party at 8 🎉 with 20% off", "pon un título Party at 8 🎉 with 20% off",
         "Party at 8 🎉 with 20% off", false},
        {"ajoute un titre Soirée à 20h", "pon un título Soirée à 20h", "Soirée à 20h", false},
        {"ajoute un titre Rendez-vous à 5", "pon un título Rendez-vous à 5", "Rendez-vous à 5", false},
        {"coloca um título Aula em 5 minutos", "pon un título Aula em 5 minutos", "Aula em 5 minutos", false},
        {"adicione um título Promoção por 3 dias", "pon un título Promoção por 3 dias", "Promoção por 3 dias", false},
        {"pon un título Nos vemos a las 5", "pon un título «Nos vemos a las 5»", "Nos vemos a las 5", false},
        {"add a title Feliz cumpleaños Ana", "pon un título Feliz cumpleaños Ana", "Feliz cumpleaños Ana", false},
        // A time the reader uses ends them, and places them.
        {"add a title Hello for 5 seconds", "pon un título Hello durante 5 segundos", "Hello", false, "0:07 a 0:12"},
        {"ajoute un titre Bonjour pendant 5 secondes", "pon un título Bonjour durante 5 segundos", "Bonjour", false,
         "0:07 a 0:12"},
        {"adicione um título Olá durante 5 segundos", "pon un título Olá durante 5 segundos", "Olá", false,
         "0:07 a 0:12"},
        {"add a text that says Hello from 0:02 to 0:06", "pon un texto que diga Hello desde 0:02 a 0:06", "Hello", false,
         "0:02 a 0:06"},
        {"add a text that says See you at 5", "pon un texto que diga See you at 5", "See you at 5", false},
        // A clock time within the video after the words says when they show.
        {"add a title Hello at 0:05", "pon un título Hello en el 0:05", "Hello", false, "0:05 a 0:08"},
        {"ajoute un titre Bonjour à 0:05", "pon un título Bonjour en el 0:05", "Bonjour", false, "0:05 a 0:08"},
        {"add a title Hello at second 5", "pon un título Hello en el segundo 5", "Hello", false, "0:05 a 0:08"},
        // Numbers, times, emoji, flags, CJK, apostrophes and accents (composed or not) among the words,
        // and a place after them.
        {"add a title Meet me at 10:30 at the end", "pon un título Meet me at 10:30 al final", "Meet me at 10:30", true},
        {"add a title Café ☕ at 7:30 am", "pon un título Café ☕ at 7:30 am", "Café ☕ at 7:30 am", false},
        {"add a title Zoë's party at 9 🇵🇷 at the end", "pon un título Zoë's party at 9 🇵🇷 al final",
         "Zoë's party at 9 🇵🇷", true},
        {"add a title Cafe\u0301 東京 2020 at the end", "pon un título Cafe\u0301 東京 2020 al final", "Cafe\u0301 東京 2020",
         true},
        {"add a title \"Sale\" for 5 seconds", "pon un título \"Sale\" durante 5 segundos", "Sale", false, "0:07 a 0:12"},
        {"ajoute un titre C'est l'heure à 20h à la fin", "pon un título C'est l'heure à 20h al final",
         "C'est l'heure à 20h", true},
        {"ajoute un titre « Été 2024 » à la fin", "pon un título « Été 2024 » al final", "Été 2024", true},
        {"coloca um título Promoção às 18h no fim", "pon un título Promoção às 18h al final", "Promoção às 18h", true},
        {"coloca um título Olá, João! 🎉 em 5 minutos", "pon un título Olá, João! 🎉 em 5 minutos",
         "Olá, João! 🎉 em 5 minutos", false},
        {"pon un título Cena a las 9 🍷 al final", "pon un título «Cena a las 9 🍷» al final", "Cena a las 9 🍷", true},
        {"ajoute un titre Été 🌞 pendant 3 secondes", "pon un título Été 🌞 durante 3 segundos", "Été 🌞", false,
         "0:07 a 0:10"},
        {"coloca um título “Promoção às 18h” no fim", "pon un título “Promoção às 18h” al final", "Promoção às 18h",
         true},
    };
    // Builds the expected answer from the row, so the words are written once and the same string
    // is checked in the answer and on the overlay. Both placeholders are filled by a single arg()
    // call, which replaces them in one pass; with two chained calls, a percent sign and digit
    // inside the words could be taken for a placeholder.
    for (const Fila& f : filas) {
        const QString encima = QString::fromUtf8(f.encima);
        QTest::newRow(f.pedido) << QString::fromUtf8(f.pedido) << QString::fromUtf8(f.gemelo)
                                << QStringLiteral("Puse «%1» de %2.")
                                       .arg(encima, f.donde ? f.donde : f.alFinal ? "0:17 a 0:20" : "0:07 a 0:10")
                                << encima;
    }
}

// Typed into the request box after an English, French or Portuguese lead-in, the words to show
// stay as typed, as they do after its Spanish twin, and go where the twin puts them.
void PruebaIdiomaPedidos::palabrasComoSeEscriben()
{
    QFETCH(QString, pedido);
    QFETCH(QString, gemelo);
    QFETCH(QString, respuesta);
    QFETCH(QString, encima);
    // Same guard as in porPedir, registered again because init() clears the fake before each row.
    // It stays in place for both passes of the loop below.
    servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
        QTest::qFail("No debía preguntarle a Tavro", __FILE__, __LINE__);
        return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
    });
    // The twin goes first. If the Spanish request itself no longer gives the expected result, the
    // check fails and leaves the function there, which shows that the fault is not in the
    // translation. Only when the twin passes is the row's own request tried, against the same
    // answer and the same words.
    for (const QString& texto : {gemelo, pedido}) {
        // Built inside the loop so that the second request does not find the first one's overlay
        // or steps; with a shared scene the size check below would see two overlays.
        EscenaSesion e({20.0}, QStringLiteral("0-20"));
        e.dejarLista();
        e.sesion->ponerReproductor([] { return 7.0; });
        e.sesion->pedir(texto, {});
        QTRY_VERIFY_WITH_TIMEOUT(!e.sesion->pasos().isEmpty() && e.sesion->pasos().back().tipo != Tipo::pensando, 20000);
        const EdicionVideo::Paso& paso = e.sesion->pasos().back();
        // Tested before the type, and with a message of its own, because the row's tag names only
        // the request and not which of the two sentences was running. The message shows that
        // sentence and the answer it really got, which is the quickest clue when the words were
        // cut in the wrong place.
        QVERIFY2(paso.texto == respuesta, qPrintable(texto + QStringLiteral(" → ") + paso.texto));
        QCOMPARE(paso.tipo, Tipo::hecho);
        QCOMPARE(e.sesion->superpuestos().size(), 1);
        // The answer quotes the words, but what the video shows is the overlay's label, so that is
        // checked as well. The comparison is by code points: «Cafe» with a separate combining
        // accent must stay that way and not be turned into the composed «é».
        QCOMPARE(e.sesion->superpuestos().back().obtenerEtiqueta(), encima);
    }
}

// Runs the class under a QCoreApplication, which supplies the event loop the waits need without
// opening a display. The .moc include after it is required because the Q_OBJECT class is declared
// in this .cpp and not in a header.
QTEST_GUILESS_MAIN(PruebaIdiomaPedidos)
#include "PruebaIdiomaPedidos.moc"
