<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="fr">
<context>
    <name>AlarmController</name>
    <message>
        <source>Pas de notification : </source>
        <translation>Keine Benachrichtigung: </translation>
    </message>
    <message>
        <source>Alarme </source>
        <translation>Alarm </translation>
    </message>
    <message>
        <source>QX736 : alarme</source>
        <translation>QX736: Alarm</translation>
    </message>
    <message>
        <source>Commande d&apos;alarme impossible : </source>
        <translation>Alarmbefehl nicht möglich: </translation>
    </message>
    <message>
        <source>Journal des alarmes impossible : </source>
        <translation>Alarmprotokoll nicht schreibbar: </translation>
    </message>
</context>
<context>
    <name>AlarmRules</name>
    <message>
        <source>Appareil déconnecté</source>
        <translation>Messgerät getrennt</translation>
    </message>
</context>
<context>
    <name>ChartFile</name>
    <message>
        <source>Lecture au-delà de la fin du fichier %1.</source>
        <translation>Lesen über das Ende der Datei %1 hinaus.</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un graphique valide.
%2</source>
        <translation>Die Datei %1 ist keine gültige Grafik.
%2</translation>
    </message>
    <message>
        <source>plus grand que le plus grand graphique</source>
        <translation>größer als die größte Grafik</translation>
    </message>
    <message>
        <source>en-tête inconnu</source>
        <translation>unbekannter Dateikopf</translation>
    </message>
    <message>
        <source>bloc plus long que le graphique qu&apos;il contient</source>
        <translation>Block länger als die Grafik, die er enthält</translation>
    </message>
</context>
<context>
    <name>ChartSettingsDialog</name>
    <message>
        <source>Automatique</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Manuelle</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Mode %1</source>
        <translation>Modus %1</translation>
    </message>
    <message>
        <source>Paramètres du graphique</source>
        <translation>Grafikeinstellungen</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Aucun réglage disponible.</source>
        <translation>Keine Einstellungen verfügbar.</translation>
    </message>
    <message>
        <source>Titre principal</source>
        <translation>Haupttitel</translation>
    </message>
    <message>
        <source>Sous-titre</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Axe X</source>
        <translation>X-Achse</translation>
    </message>
    <message>
        <source>Axe Y %1</source>
        <translation>Y-Achse %1</translation>
    </message>
    <message>
        <source>Axe Y</source>
        <translation>Y-Achse</translation>
    </message>
    <message>
        <source>Titres</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Axes et grille</source>
        <translation>Achsen und Gitter</translation>
    </message>
    <message>
        <source>Fond du graphique</source>
        <translation>Grafikhintergrund</translation>
    </message>
    <message>
        <source>Fond de la fenêtre</source>
        <translation>Fensterhintergrund</translation>
    </message>
    <message>
        <source>Textes</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Couleurs</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Série %1</source>
        <translation>Reihe %1</translation>
    </message>
    <message>
        <source>Séries</source>
        <translation>Reihen</translation>
    </message>
    <message>
        <source>Police...</source>
        <translation>Schriftart...</translation>
    </message>
    <message>
        <source>Police par défaut</source>
        <translation>Standardschriftart</translation>
    </message>
    <message>
        <source>Textes du graphique</source>
        <translation>Grafiktexte</translation>
    </message>
    <message>
        <source>Police</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Échelle</source>
        <translation>Skala</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Anteil</translation>
    </message>
    <message>
        <source>Axes</source>
        <translation>Achsen</translation>
    </message>
</context>
<context>
    <name>ChartSetup</name>
    <message>
        <source>Can not fine the file %1 to initialize the graph ,it will use default setting. You can click Graph Option button , then make some change and save.</source>
        <translation>Die Datei %1 zum Einrichten der Grafik wurde nicht gefunden, es werden die Standardeinstellungen verwendet. Mit der Schaltfläche „Grafikoptionen“ können Sie Änderungen vornehmen und speichern.</translation>
    </message>
    <message>
        <source>Temps</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>CollectionFile</name>
    <message>
        <source>Data Set Collection file(*.ch4,only for QX736)|*.CH4</source>
        <translation>Datensatz-Sammlungsdatei(*.ch4,nur für QX736)|*.CH4</translation>
    </message>
    <message>
        <source>Data Sets Collection (*.CH4)|*.CH4</source>
        <translation>Datensatz-Sammlung (*.CH4)|*.CH4</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas un fichier ordinaire.</source>
        <translation>%1 ist keine gewöhnliche Datei.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>&amp;Ouvrir</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Ouvrir fichier</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Enregistrer</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Sauver dans un fichier</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>&amp;Imprimer</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Imprimer</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>&amp;Paramètres imprimante</source>
        <translation>Drucker&amp;einrichtung</translation>
    </message>
    <message>
        <source>Q&amp;uitter</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Lancer</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Commencer la représentation des données en temps réel</source>
        <translation>Echtzeit-Grafik der Messwerte starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Arreter la représentation des données en temps réel</source>
        <translation>Echtzeit-Grafik der Messwerte anhalten</translation>
    </message>
    <message>
        <source>&amp;Charger</source>
        <translation>&amp;Laden</translation>
    </message>
    <message>
        <source>Enregsitreur</source>
        <translation>Datenlogger</translation>
    </message>
    <message>
        <source>&amp;Réglages</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Panneau de contrôle</source>
        <translation>&amp;Bedienfeld</translation>
    </message>
    <message>
        <source>&amp;Graph temps réel</source>
        <translation>Echtzeit-&amp;Grafik</translation>
    </message>
    <message>
        <source>&amp;Plein écran</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Überlappend</translation>
    </message>
    <message>
        <source>&amp;Contenus</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>Aide</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>&amp;A propos</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Exporter données tableau sous format graphique</source>
        <translation>Tabelle als Grafik ausgeben</translation>
    </message>
    <message>
        <source>Exporter l&apos;image…</source>
        <translation>Bild exportieren…</translation>
    </message>
    <message>
        <source>Enregistrer le graphique en image (PNG, SVG, PDF)</source>
        <translation>Grafik als Bild speichern (PNG, SVG, PDF)</translation>
    </message>
    <message>
        <source>Aperçu avant impression</source>
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>Ajuster Y</source>
        <translation>Y anpassen</translation>
    </message>
    <message>
        <source>Ajuster l&apos;axe Y de chaque bande à ses données</source>
        <translation>Y-Achse jedes Bandes an seine Daten anpassen</translation>
    </message>
    <message>
        <source>Alarmes…</source>
        <translation>Alarme…</translation>
    </message>
    <message>
        <source>Régler les alarmes</source>
        <translation>Alarme einstellen</translation>
    </message>
    <message>
        <source>Acquitter l&apos;alarme</source>
        <translation>Alarm quittieren</translation>
    </message>
    <message>
        <source>Alarme : cliquer pour l&apos;acquitter</source>
        <translation>Alarm: zum Quittieren klicken</translation>
    </message>
    <message>
        <source>Exporter vers un classeur…</source>
        <translation>In Arbeitsmappe exportieren…</translation>
    </message>
    <message>
        <source>Ajuster Y automatiquement</source>
        <translation>Y automatisch anpassen</translation>
    </message>
    <message>
        <source>Publier vers MQTT…</source>
        <translation>An MQTT veröffentlichen…</translation>
    </message>
</context>
<context>
    <name>DataLogger</name>
    <message>
        <source>Il n&apos;y a pas de connexion avec l&apos;appareil !</source>
        <translation>Keine Verbindung zum Messgerät!</translation>
    </message>
    <message>
        <source>Enregistrement en cours. Arrêtez l&apos;enregistrement avant de charger les données.</source>
        <translation>Aufzeichnung läuft. Beenden Sie die Aufzeichnung, bevor Sie die Daten laden.</translation>
    </message>
    <message>
        <source>Pas de données enregistrées dans l&apos;appareil !</source>
        <translation>Keine Daten im Messgerät gespeichert!</translation>
    </message>
    <message>
        <source>Impossible d&apos;enregistrer le fichier %1.
%2</source>
        <translation>Die Datei %1 kann nicht gespeichert werden.
%2</translation>
    </message>
    <message>
        <source>Il y a eu une erreur, veuillez réessayer! code d&apos;erreur =</source>
        <translation>Ein Fehler ist aufgetreten, bitte erneut versuchen! Fehlercode =</translation>
    </message>
    <message>
        <source>La copie de travail %1 n&apos;a pas pu être écrite : %2</source>
        <translation>Die Arbeitskopie %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Impossible de créer le dossier %1.
%2</source>
        <translation>Der Ordner %1 kann nicht angelegt werden.
%2</translation>
    </message>
    <message>
        <source>Aucun jeu de données à enregistrer.</source>
        <translation>Es gibt keine Datensätze zum Speichern.</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;a pas pu être ouvert comme fichier collection :
%2</source>
        <translation>Die Datei %1 konnte nicht als Sammeldatei geöffnet werden:
%2</translation>
    </message>
    <message>
        <source>il ne peut pas être lu.</source>
        <translation>sie kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>il est vide.</source>
        <translation>sie ist leer.</translation>
    </message>
    <message>
        <source>il est plus grand que la mémoire de l&apos;appareil.</source>
        <translation>sie ist größer als der Speicher des Messgeräts.</translation>
    </message>
    <message>
        <source>il ne contient aucun jeu de données.</source>
        <translation>sie enthält keinen Datensatz.</translation>
    </message>
    <message>
        <source>il annonce plus de jeux de données que l&apos;appareil ne peut en tenir.</source>
        <translation>sie kündigt mehr Datensätze an, als das Messgerät fassen kann.</translation>
    </message>
</context>
<context>
    <name>DataLoggerController</name>
    <message>
        <source>Sauvegarder les données ?</source>
        <translation>Daten speichern?</translation>
    </message>
</context>
<context>
    <name>FileTexts</name>
    <message>
        <source>Impossible de créer le fichier %1.
%2</source>
        <translation>Die Datei %1 kann nicht angelegt werden.
%2</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier %1.
%2</source>
        <translation>Die Datei %1 kann nicht geschrieben werden.
%2</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1.
%2</source>
        <translation>Die Datei %1 kann nicht geöffnet werden.
%2</translation>
    </message>
    <message>
        <source>Erreur de lecture du fichier %1.
%2</source>
        <translation>Fehler beim Lesen der Datei %1.
%2</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un fichier ordinaire.</source>
        <translation>Die Datei %1 ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>Lecture arrêtée à la ligne %1 : cette ligne ne contient pas de séparateur.</source>
        <translation>Lesen in Zeile %1 abgebrochen: Diese Zeile enthält kein Trennzeichen.</translation>
    </message>
    <message>
        <source>Lecture arrêtée à la ligne %1 : cette ligne est trop longue.</source>
        <translation>Lesen in Zeile %1 abgebrochen: Diese Zeile ist zu lang.</translation>
    </message>
    <message>
        <source>Entier non valide</source>
        <translation>Ungültige Ganzzahl</translation>
    </message>
    <message>
        <source>Sauvegarder fichier</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Sauvegarde en cours</source>
        <translation>Speichern läuft</translation>
    </message>
    <message>
        <source>Sauvegarde.....</source>
        <translation>Speichern.....</translation>
    </message>
    <message>
        <source>Ouverture en cours</source>
        <translation>Öffnen läuft</translation>
    </message>
    <message>
        <source>Type de fichier inconnu.</source>
        <translation>Unbekannter Dateityp.</translation>
    </message>
    <message>
        <source>Jeu %1</source>
        <translation>Datensatz %1</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;existe plus. Il a été retiré des fichiers récents.</source>
        <translation>Die Datei %1 existiert nicht mehr. Sie wurde aus den zuletzt verwendeten Dateien entfernt.</translation>
    </message>
</context>
<context>
    <name>FileTypes</name>
    <message>
        <source>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT</source>
        <translation>Grafikdatei(*.ghf,nur für QX736)|*.GHF|TXT-Datei(*.txt,Daten durch Tabulator getrennt)|*.TXT</translation>
    </message>
    <message>
        <source>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|EXCEL file format(*.CSV,seperated by comma)|*.CSV</source>
        <translation>Grafikdatei(*.ghf,nur für QX736)|*.GHF|TXT-Datei(*.txt,Daten durch Tabulator getrennt)|*.TXT|EXCEL-Dateiformat(*.CSV,durch Komma getrennt)|*.CSV</translation>
    </message>
    <message>
        <source> TXT file(*.txt,data seperated by tab) |*.TXT</source>
        <translation> TXT-Datei(*.txt,Daten durch Tabulator getrennt) |*.TXT</translation>
    </message>
    <message>
        <source>TXT file(*.txt,data seperated by tab)|*.TXT                             |EXCEL file format(*.CSV,seperated by comma) |*.CSV</source>
        <translation>TXT-Datei(*.txt,Daten durch Tabulator getrennt)|*.TXT                             |EXCEL-Dateiformat(*.CSV,durch Komma getrennt) |*.CSV</translation>
    </message>
    <message>
        <source>Image PNG|*.png|Image PNG, double résolution pour l&apos;impression|*.png|Image vectorielle SVG|*.svg|Document PDF|*.pdf</source>
        <translation>PNG-Bild|*.png|PNG-Bild, doppelte Auflösung für den Druck|*.png|SVG-Vektorgrafik|*.svg|PDF-Dokument|*.pdf</translation>
    </message>
    <message>
        <source>Classeur Excel|*.xlsx</source>
        <translation>Excel-Arbeitsmappe|*.xlsx</translation>
    </message>
</context>
<context>
    <name>GraphDialogs</name>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>LivePublishing</name>
    <message>
        <source>Donner l&apos;adresse du courtier : mqtt://hôte[:port] ou mqtts://hôte[:port].</source>
        <translation>Adresse des Brokers angeben: mqtt://Host[:Port] oder mqtts://Host[:Port].</translation>
    </message>
    <message>
        <source>Pas de nom d&apos;utilisateur ni de mot de passe dans l&apos;adresse : ils viennent du fichier d&apos;identifiants.</source>
        <translation>Kein Benutzername und kein Passwort in der Adresse: Sie kommen aus der Zugangsdatei.</translation>
    </message>
    <message>
        <source>Le port du courtier va de 1 à 65535.</source>
        <translation>Der Port des Brokers reicht von 1 bis 65535.</translation>
    </message>
    <message>
        <source>Rien ne suit hôte[:port] dans l&apos;adresse du courtier.</source>
        <translation>Nach Host[:Port] darf in der Adresse des Brokers nichts folgen.</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas une adresse de courtier : donner mqtt://hôte[:port] ou mqtts://hôte[:port].</source>
        <translation>„%1“ ist keine Broker-Adresse: mqtt://Host[:Port] oder mqtts://Host[:Port] angeben.</translation>
    </message>
    <message>
        <source>Le préfixe des sujets ne peut contenir ni + ni #.</source>
        <translation>Das Themenpräfix darf weder + noch # enthalten.</translation>
    </message>
</context>
<context>
    <name>PublishController</name>
    <message>
        <source>MQTT : arrêté</source>
        <translation>MQTT: aus</translation>
    </message>
    <message>
        <source>MQTT : en attente de l&apos;appareil</source>
        <translation>MQTT: wartet auf das Messgerät</translation>
    </message>
    <message>
        <source>MQTT : impossible (%1)</source>
        <translation>MQTT: nicht möglich (%1)</translation>
    </message>
    <message>
        <source>MQTT : connexion au courtier…</source>
        <translation>MQTT: Verbindung zum Broker…</translation>
    </message>
    <message>
        <source>MQTT : connecté</source>
        <translation>MQTT: verbunden</translation>
    </message>
    <message>
        <source>MQTT : en attente du courtier (%1)</source>
        <translation>MQTT: wartet auf den Broker (%1)</translation>
    </message>
</context>
<context>
    <name>RealTimeController</name>
    <message>
        <source>Il y a déjà des données graphique en Temps-Réel, vous devez réinitialiser le gaph
Voulez-vous sauvegarder le graphique en Temps-Réel ?</source>
        <translation>Es sind bereits Daten in der Echtzeit-Grafik; die Grafik muss zurückgesetzt werden.
Möchten Sie die Echtzeit-Grafik speichern?</translation>
    </message>
    <message>
        <source>La fréquence d&apos;échantillonnage a été changé alors qu&apos;un enregistrement en temps réél est en cours.Si vous voulez changer de fréquence d&apos;échantillonnage, vous devez relancer l&apos;affichage du graphique.
Voulez-vous sauvegarder le graphique en Temps-Réel ?</source>
        <translation>Die Abtastrate wurde während einer laufenden Echtzeit-Aufzeichnung geändert. Um die Abtastrate zu ändern, muss die Grafik neu gestartet werden.
Möchten Sie die Echtzeit-Grafik speichern?</translation>
    </message>
    <message>
        <source>Enregistrer le graphique Temps-Réel ?</source>
        <translation>Echtzeit-Grafik speichern?</translation>
    </message>
    <message>
        <source> n&apos;est pas valide.
</source>
        <translation> ist ungültig.
</translation>
    </message>
    <message>
        <source>Un enregistrement Temps-Réel interrompu a été trouvé (%1 données, début %2). Le restaurer ?</source>
        <translation>Eine unterbrochene Echtzeit-Aufzeichnung wurde gefunden (%1 Messwerte, Beginn %2). Wiederherstellen?</translation>
    </message>
    <message>
        <source>Supprimer l&apos;enregistrement Temps-Réel interrompu ? Il ne pourra plus être restauré.</source>
        <translation>Unterbrochene Echtzeit-Aufzeichnung löschen? Sie kann danach nicht mehr wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>L&apos;enregistrement Temps-Réel interrompu %1 est illisible (%2). Il a été gardé sous le nom %3.</source>
        <translation>Die unterbrochene Echtzeit-Aufzeichnung %1 ist unlesbar (%2). Sie wurde unter dem Namen %3 aufbewahrt.</translation>
    </message>
    <message>
        <source>Enregistrement sans journal : </source>
        <translation>Aufzeichnung ohne Journal: </translation>
    </message>
    <message>
        <source>écriture impossible</source>
        <translation>Schreiben nicht möglich</translation>
    </message>
    <message>
        <source>pas de graphique</source>
        <translation>keine Grafik</translation>
    </message>
    <message>
        <source>le dossier de reprise est tenu par le processus %1 sur l&apos;ordinateur %2</source>
        <translation>der Wiederherstellungsordner wird von Prozess %1 auf dem Rechner %2 gehalten</translation>
    </message>
    <message>
        <source>Le dossier de reprise est tenu par le processus %1 sur l&apos;ordinateur %2, qui ne peut pas être interrogé. Si ce programme ne tourne plus, le reprendre ?</source>
        <translation>Der Wiederherstellungsordner wird von Prozess %1 auf dem Rechner %2 gehalten, der nicht befragt werden kann. Den Ordner übernehmen, wenn dieses Programm nicht mehr läuft?</translation>
    </message>
    <message>
        <source>Connexion perdue pendant %1 s : l&apos;enregistrement Temps-Réel a une lacune.</source>
        <translation>Verbindung %1 s lang unterbrochen: die Echtzeitaufzeichnung hat eine Lücke.</translation>
    </message>
</context>
<context>
    <name>RecordingJournal</name>
    <message>
        <source>ce n&apos;est pas un fichier</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>trop court</source>
        <translation>zu kurz</translation>
    </message>
    <message>
        <source>ce n&apos;est pas un journal QX736</source>
        <translation>kein QX736-Journal</translation>
    </message>
    <message>
        <source>version inconnue</source>
        <translation>unbekannte Version</translation>
    </message>
    <message>
        <source>en-tête plus long que le fichier</source>
        <translation>Kopf länger als die Datei</translation>
    </message>
    <message>
        <source>en-tête coupé</source>
        <translation>Kopf abgeschnitten</translation>
    </message>
    <message>
        <source>contrôle de l&apos;en-tête faux</source>
        <translation>Prüfsumme des Kopfes falsch</translation>
    </message>
    <message>
        <source>en-tête hors limites</source>
        <translation>Kopf außerhalb der Grenzen</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Les réglages n&apos;ont pas pu être enregistrés dans %1 : %2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Le réglage %1 = %2 n&apos;est pas utilisable : la valeur par défaut %3 est prise.</source>
        <translation>Die Einstellung %1 = %2 ist nicht verwendbar: der Standardwert %3 wird genommen.</translation>
    </message>
</context>
<context>
    <name>TableModel</name>
    <message>
        <source>No</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>TableToGraph</name>
    <message>
        <source>Pas de données graphiques !</source>
        <translation>Keine Grafikdaten!</translation>
    </message>
    <message>
        <source>Graphique en cours</source>
        <translation>Grafik wird erstellt</translation>
    </message>
    <message>
        <source>Graphique.....</source>
        <translation>Grafik.....</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; ist kein gültiges Datum mit Uhrzeit</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>A propos</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Logiciel thermomètre 4 voies</source>
        <translation>Software für 4-Kanal-Thermometer</translation>
    </message>
    <message>
        <source>Licence : GNU GPL version 3 ou ultérieure (GPL-3.0-or-later)</source>
        <translation>Lizenz: GNU GPL Version 3 oder später (GPL-3.0-or-later)</translation>
    </message>
</context>
<context>
    <name>TfrmAlarmRules</name>
    <message>
        <source>au-dessus de</source>
        <translation>über</translation>
    </message>
    <message>
        <source>en dessous de</source>
        <translation>unter</translation>
    </message>
    <message>
        <source>monte plus vite que</source>
        <translation>steigt schneller als</translation>
    </message>
    <message>
        <source>descend plus vite que</source>
        <translation>fällt schneller als</translation>
    </message>
    <message>
        <source>pas de mesure (----)</source>
        <translation>kein Messwert (----)</translation>
    </message>
    <message>
        <source>hors plage (OL)</source>
        <translation>Bereichsüberschreitung (OL)</translation>
    </message>
    <message>
        <source>appareil déconnecté</source>
        <translation>Messgerät getrennt</translation>
    </message>
    <message>
        <source>Repère sur la courbe</source>
        <translation>Markierung auf der Kurve</translation>
    </message>
    <message>
        <source>Ligne dans la fenêtre Alarmes</source>
        <translation>Zeile im Fenster Alarme</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Benachrichtigung</translation>
    </message>
    <message>
        <source>Son</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Commande</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Alarmes</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Limites en %1, vitesses en %2, durées en secondes.</source>
        <translation>Grenzwerte in %1, Raten in %2, Dauern in Sekunden.</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Bedingung</translation>
    </message>
    <message>
        <source>Limite</source>
        <translation>Grenzwert</translation>
    </message>
    <message>
        <source>Hystérésis</source>
        <translation>Hysterese</translation>
    </message>
    <message>
        <source>Durée</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Couleur</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Ajouter</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas un nombre.</source>
        <translation>„%1“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>« %1 » : une valeur négative n&apos;a pas de sens ici.</source>
        <translation>„%1“: ein negativer Wert ergibt hier keinen Sinn.</translation>
    </message>
    <message>
        <source>« %1 » : une durée va jusqu&apos;à 86400 secondes.</source>
        <translation>„%1“: eine Dauer reicht bis 86400 Sekunden.</translation>
    </message>
    <message>
        <source>Ligne %1 : </source>
        <translation>Zeile %1: </translation>
    </message>
</context>
<context>
    <name>TfrmAlarms</name>
    <message>
        <source>Alarmes</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Heure</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Règle</source>
        <translation>Regel</translation>
    </message>
    <message>
        <source>Valeur</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Retour à la normale</source>
        <translation>Wieder normal</translation>
    </message>
    <message>
        <source>Acquittée</source>
        <translation>Quittiert</translation>
    </message>
    <message>
        <source>oui</source>
        <translation>ja</translation>
    </message>
</context>
<context>
    <name>TfrmGraph</name>
    <message>
        <source>Ensemble de données</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>Double click to delete.</source>
        <translation>Doppelklick zum Löschen.</translation>
    </message>
    <message>
        <source>Afficher graph statistiques</source>
        <translation>Grafikstatistik ein/aus</translation>
    </message>
    <message>
        <source>Afficher la ligne curseur statistique</source>
        <translation>Statistik der Cursorlinien ein/aus</translation>
    </message>
    <message>
        <source>Curseur normal</source>
        <translation>Normaler Cursor</translation>
    </message>
    <message>
        <source>Dessiner une croix sur le graphique </source>
        <translation>Kreuz in die Grafik zeichnen</translation>
    </message>
    <message>
        <source>Texte</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Régler Annotation Couleur</source>
        <translation>Farbe der Anmerkungen festlegen</translation>
    </message>
    <message>
        <source>Effacer</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Dézoomer</source>
        <translation>Zoom zurück</translation>
    </message>
    <message>
        <source>Séparer</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Option Graph</source>
        <translation>Grafikoptionen</translation>
    </message>
    <message>
        <source>Paramétrage graph</source>
        <translation>Grafik einrichten</translation>
    </message>
    <message>
        <source>Axe Y</source>
        <translation>Y-Achse</translation>
    </message>
    <message>
        <source>Fixer le maximum et le minimum de l&apos;axe Y.</source>
        <translation>Maximum und Minimum der Y-Achse festlegen.</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Heure de départ</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Echantillonnage</source>
        <translation>Abtastung</translation>
    </message>
    <message>
        <source>Taux</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>Nmbre de données</source>
        <translation>Anz. Messwerte</translation>
    </message>
    <message>
        <source>Afficher les données MIN/MAX/MOY</source>
        <translation>MAX/MIN/MW in der Grafik zeigen</translation>
    </message>
    <message>
        <source>Voulez-vous sauvegarder les modifications ?</source>
        <translation>Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source> Est invalide.</source>
        <translation> ist ungültig.</translation>
    </message>
    <message>
        <source>MOY</source>
        <translation>MW</translation>
    </message>
    <message>
        <source>MOY:</source>
        <translation>MW:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Satz</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATUM</translation>
    </message>
    <message>
        <source>TEMPS</source>
        <translation>ZEIT</translation>
    </message>
    <message>
        <source>Nums</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>Unité</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>Couple</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>T1 Offset</source>
        <translation>T1-Offset</translation>
    </message>
    <message>
        <source>T2 Offset</source>
        <translation>T2-Offset</translation>
    </message>
    <message>
        <source>T3 Offset</source>
        <translation>T3-Offset</translation>
    </message>
    <message>
        <source>T4 Offset</source>
        <translation>T4-Offset</translation>
    </message>
    <message>
        <source>Real-Time Graph</source>
        <translation>Echtzeit-Grafik</translation>
    </message>
    <message>
        <source>DataLogger</source>
        <translation>Datenlogger</translation>
    </message>
    <message>
        <source>sans journal</source>
        <translation>ohne Journal</translation>
    </message>
    <message>
        <source>Début : %1    Intervalle : %2    Nombre de données : %3</source>
        <translation>Beginn: %1    Intervall: %2    Anzahl der Werte: %3</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Fichier</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Temps réel</source>
        <translation>Echtzeit</translation>
    </message>
    <message>
        <source>&amp;Enregistrement de données</source>
        <translation>Daten&amp;logger</translation>
    </message>
    <message>
        <source>&amp;Affichage</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Fenêtre</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Aide</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Connexion Off</source>
        <translation>Verbindung aus</translation>
    </message>
    <message>
        <source>Connexion On</source>
        <translation>Verbindung an</translation>
    </message>
    <message>
        <source>Pas de connexionn</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>%1 : %2 — la règle udev n&apos;est pas installée ou pas encore appliquée : rebranchez l&apos;appareil ou consultez le README (code %3)</source>
        <translation>%1: %2 — die udev-Regel ist nicht installiert oder noch nicht angewendet: Gerät neu einstecken oder README lesen (Code %3)</translation>
    </message>
    <message>
        <source>Appareil occupé (tenu par le pid %1)</source>
        <translation>Gerät belegt (von PID %1 gehalten)</translation>
    </message>
    <message>
        <source>Appareil occupé (tenu par un autre programme)</source>
        <translation>Gerät belegt (von einem anderen Programm gehalten)</translation>
    </message>
    <message>
        <source>%1 : %2 (code %3)</source>
        <translation>%1: %2 (Code %3)</translation>
    </message>
    <message>
        <source>appareil simulé</source>
        <translation>simuliertes Gerät</translation>
    </message>
    <message>
        <source>%1, n° de série %2</source>
        <translation>%1, Seriennummer %2</translation>
    </message>
    <message>
        <source>Fichiers récents</source>
        <translation>Zuletzt verwendete Dateien</translation>
    </message>
    <message>
        <source>La page d&apos;aide %1 est introuvable.</source>
        <translation>Die Hilfeseite %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Aucun navigateur n&apos;a pu ouvrir la page d&apos;aide %1.
Ouvrez-la avec le navigateur de votre choix.</source>
        <translation>Kein Browser konnte die Hilfeseite %1 öffnen.
Öffnen Sie sie mit einem Browser Ihrer Wahl.</translation>
    </message>
</context>
<context>
    <name>TfrmOpenSave</name>
    <message>
        <source>Sauvegarder fichier</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Ouvrir fichier</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Enregistrer l&apos;ensemble des acquisitions en fichier collection(*.ch4)</source>
        <translation>Alle Datensätze als Sammlungsdatei speichern(*.ch4)</translation>
    </message>
    <message>
        <source>Ouvrir un fichier collection (*CH4)</source>
        <translation>Sammlungsdatei öffnen (*CH4)</translation>
    </message>
    <message>
        <source>Enregistrer l&apos;acquisition selectionnée en un fichier</source>
        <translation>Ausgewählten Datensatz in eine Datei speichern</translation>
    </message>
    <message>
        <source>Ouvrir un seul fichier (*TXT,*GHF)</source>
        <translation>Einzelne Datei öffnen (*TXT,*GHF)</translation>
    </message>
    <message>
        <source>Ouvrir un seul fichier(*.TXT,*.CSV,*.GHF)</source>
        <translation>Einzelne Datei öffnen(*.TXT,*.CSV,*.GHF)</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmPanel</name>
    <message>
        <source>clic simple pour changer le mode MAX / MIN, double clic pour annuler.</source>
        <translation>Klick wechselt den MAX/MIN-Modus, Doppelklick bricht ab.</translation>
    </message>
    <message>
        <source>Rétroéclairage</source>
        <translation>Hintergrundbeleuchtung</translation>
    </message>
    <message>
        <source>Fermer le panneau de contrôle</source>
        <translation>Bedienfeld schließen</translation>
    </message>
    <message>
        <source>Pas de connexion</source>
        <translation>Keine Verbindung</translation>
    </message>
</context>
<context>
    <name>TfrmPublish</name>
    <message>
        <source>Publier vers MQTT</source>
        <translation>An MQTT veröffentlichen</translation>
    </message>
    <message>
        <source>Publier les mesures en direct</source>
        <translation>Live-Messwerte veröffentlichen</translation>
    </message>
    <message>
        <source>Courtier :</source>
        <translation>Broker:</translation>
    </message>
    <message>
        <source>Préfixe des sujets :</source>
        <translation>Themenpräfix:</translation>
    </message>
    <message>
        <source>Tous les fichiers (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Fichier d&apos;identifiants :</source>
        <translation>Zugangsdatei:</translation>
    </message>
    <message>
        <source>Certificats (*.pem *.crt);;Tous les fichiers (*)</source>
        <translation>Zertifikate (*.pem *.crt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>mqtts : ceux du système</source>
        <translation>mqtts: die des Systems</translation>
    </message>
    <message>
        <source>Autorité de certification :</source>
        <translation>Zertifizierungsstelle:</translation>
    </message>
    <message>
        <source>Intervalle entre deux mesures :</source>
        <translation>Intervall zwischen Messwerten:</translation>
    </message>
    <message>
        <source>Découverte Home Assistant</source>
        <translation>Home-Assistant-Erkennung</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>facultatif</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>Des lignes username=… et password=…. Sans fichier, QX736_MQTT_USERNAME et QX736_MQTT_PASSWORD de l&apos;environnement. Le mot de passe n&apos;est jamais enregistré dans les réglages.</source>
        <translation>Zeilen username=… und password=…. Ohne Datei QX736_MQTT_USERNAME und QX736_MQTT_PASSWORD aus der Umgebung. Das Passwort wird nie in den Einstellungen gespeichert.</translation>
    </message>
</context>
<context>
    <name>TfrmScope</name>
    <message>
        <source>Récupération des données en cours</source>
        <translation>Daten werden abgerufen</translation>
    </message>
    <message>
        <source>octet reçus</source>
        <translation>Bytes empfangen</translation>
    </message>
    <message>
        <source>Octets totaux </source>
        <translation>Bytes gesamt </translation>
    </message>
    <message>
        <source>&amp;Tout</source>
        <translation>&amp;Alle</translation>
    </message>
    <message>
        <source>&amp;Selectionner</source>
        <translation>&amp;Auswählen</translation>
    </message>
    <message>
        <source>&amp;De</source>
        <translation>&amp;von</translation>
    </message>
    <message>
        <source>&amp;à</source>
        <translation>&amp;bis</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TfrmSetup</name>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Les %1 jeux de données seront perdus.</source>
        <translation>Speicher des Messgeräts löschen? Die %1 Datensätze gehen verloren.</translation>
    </message>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Le jeu de données sera perdu.</source>
        <translation>Speicher des Messgeräts löschen? Der Datensatz geht verloren.</translation>
    </message>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Les jeux de données qu&apos;elle contient seront perdus.</source>
        <translation>Speicher des Messgeräts löschen? Die darin enthaltenen Datensätze gehen verloren.</translation>
    </message>
</context>
<context>
    <name>qx::TfrmSetupRealTime</name>
    <message>
        <source>Real-Time Setup</source>
        <translation>Echtzeit-Einstellungen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Données en Temps-Réel ne peuvent pas être enregistrées</source>
        <translation>Echtzeitdaten werden nicht im Messgerät gespeichert</translation>
    </message>
    <message>
        <source>(Ajuster la valeur selon votre besoin)</source>
        <translation>(Wert nach Bedarf anpassen)</translation>
    </message>
    <message>
        <source>taux d&apos;échantillonnage Temps-réel</source>
        <translation>Echtzeit-Abtastrate</translation>
    </message>
    <message>
        <source>Temps d&apos;enregistrement </source>
        <translation>Aufzeichnungsdauer </translation>
    </message>
</context>
<context>
    <name>qx::TfrmSetupScale</name>
    <message>
        <source>Réglage échelle axe Y</source>
        <translation>Maximum und Minimum der Y-Achse einstellen</translation>
    </message>
    <message>
        <source>Sauvegarder cette configuration</source>
        <translation>Diese Einstellung speichern</translation>
    </message>
</context>
<context>
    <name>qx::WorkbookLabels</name>
    <message>
        <source>Date et heure</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>État %1</source>
        <translation>Status %1</translation>
    </message>
    <message>
        <source>Informations</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Numéro de série</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Début</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Intervalle (s)</source>
        <translation>Intervall (s)</translation>
    </message>
    <message>
        <source>Nombre de mesures</source>
        <translation>Anzahl Messwerte</translation>
    </message>
    <message>
        <source>Unité enregistrée</source>
        <translation>Aufgezeichnete Einheit</translation>
    </message>
    <message>
        <source>Type de thermocouple</source>
        <translation>Thermoelementtyp</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>MAX</translation>
    </message>
    <message>
        <source>MAX à</source>
        <translation>MAX um</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>MIN</translation>
    </message>
    <message>
        <source>MIN à</source>
        <translation>MIN um</translation>
    </message>
    <message>
        <source>MOY</source>
        <translation>MITT</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Anmerkungen</translation>
    </message>
    <message>
        <source>Heure</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Texte</source>
        <translation>Text</translation>
    </message>
</context>
</TS>
