<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>AlarmController</name>
    <message>
        <source>Pas de notification : </source>
        <translation>No notification: </translation>
    </message>
    <message>
        <source>Alarme </source>
        <translation>Alarm </translation>
    </message>
    <message>
        <source>QX736 : alarme</source>
        <translation>QX736: alarm</translation>
    </message>
    <message>
        <source>Commande d&apos;alarme impossible : </source>
        <translation>Alarm command failed: </translation>
    </message>
    <message>
        <source>Journal des alarmes impossible : </source>
        <translation>Cannot write the alarm log: </translation>
    </message>
</context>
<context>
    <name>AlarmRules</name>
    <message>
        <source>Appareil déconnecté</source>
        <translation>Meter disconnected</translation>
    </message>
</context>
<context>
    <name>ChartFile</name>
    <message>
        <source>Lecture au-delà de la fin du fichier %1.</source>
        <translation>Read beyond the end of the file %1.</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un graphique valide.
%2</source>
        <translation>The file %1 is not a valid graph.
%2</translation>
    </message>
    <message>
        <source>plus grand que le plus grand graphique</source>
        <translation>larger than the largest graph</translation>
    </message>
    <message>
        <source>en-tête inconnu</source>
        <translation>unknown header</translation>
    </message>
    <message>
        <source>bloc plus long que le graphique qu&apos;il contient</source>
        <translation>block longer than the graph it holds</translation>
    </message>
</context>
<context>
    <name>ChartSettingsDialog</name>
    <message>
        <source>Automatique</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Manuelle</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Mode %1</source>
        <translation>Mode %1</translation>
    </message>
    <message>
        <source>Paramètres du graphique</source>
        <translation>Graph Settings</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Aucun réglage disponible.</source>
        <translation>No settings available.</translation>
    </message>
    <message>
        <source>Titre principal</source>
        <translation>Main title</translation>
    </message>
    <message>
        <source>Sous-titre</source>
        <translation>Subtitle</translation>
    </message>
    <message>
        <source>Axe X</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Axe Y %1</source>
        <translation>Y axis %1</translation>
    </message>
    <message>
        <source>Axe Y</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>Titres</source>
        <translation>Titles</translation>
    </message>
    <message>
        <source>Axes et grille</source>
        <translation>Axes and grid</translation>
    </message>
    <message>
        <source>Fond du graphique</source>
        <translation>Graph background</translation>
    </message>
    <message>
        <source>Fond de la fenêtre</source>
        <translation>Window background</translation>
    </message>
    <message>
        <source>Textes</source>
        <translation>Texts</translation>
    </message>
    <message>
        <source>Couleurs</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Série %1</source>
        <translation>Series %1</translation>
    </message>
    <message>
        <source>Séries</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Police...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>Police par défaut</source>
        <translation>Default font</translation>
    </message>
    <message>
        <source>Textes du graphique</source>
        <translation>Graph texts</translation>
    </message>
    <message>
        <source>Police</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Échelle</source>
        <translation>Scale</translation>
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
        <translation>Share</translation>
    </message>
    <message>
        <source>Axes</source>
        <translation>Axes</translation>
    </message>
</context>
<context>
    <name>ChartSetup</name>
    <message>
        <source>Can not fine the file %1 to initialize the graph ,it will use default setting. You can click Graph Option button , then make some change and save.</source>
        <translation>Can not fine the file %1 to initialize the graph ,it will use default setting. You can click Graph Option button , then make some change and save.</translation>
    </message>
    <message>
        <source>Temps</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>CollectionFile</name>
    <message>
        <source>Data Set Collection file(*.ch4,only for QX736)|*.CH4</source>
        <translation>Data Set Collection file(*.ch4,only for QX736)|*.CH4</translation>
    </message>
    <message>
        <source>Data Sets Collection (*.CH4)|*.CH4</source>
        <translation>Data Sets Collection (*.CH4)|*.CH4</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas un fichier ordinaire.</source>
        <translation>%1 is not a regular file.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>&amp;Ouvrir</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>Ouvrir fichier</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>&amp;Enregistrer</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Sauver dans un fichier</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>&amp;Imprimer</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimer</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>&amp;Paramètres imprimante</source>
        <translation>&amp;Printer Setup</translation>
    </message>
    <message>
        <source>Q&amp;uitter</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Lancer</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Commencer la représentation des données en temps réel</source>
        <translation>Start Graphing Real Time Data</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Arreter la représentation des données en temps réel</source>
        <translation>Stop Graphing Real Time Data</translation>
    </message>
    <message>
        <source>&amp;Charger</source>
        <translation>&amp;Load </translation>
    </message>
    <message>
        <source>Enregsitreur</source>
        <translation>Data Logger</translation>
    </message>
    <message>
        <source>&amp;Réglages</source>
        <translation>&amp;Setup</translation>
    </message>
    <message>
        <source>&amp;Panneau de contrôle</source>
        <translation>&amp;Control Panel</translation>
    </message>
    <message>
        <source>&amp;Graph temps réel</source>
        <translation>Real Time &amp;Graph</translation>
    </message>
    <message>
        <source>&amp;Plein écran</source>
        <translation>&amp;Tile</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Cascade</translation>
    </message>
    <message>
        <source>&amp;Contenus</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>Aide</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&amp;A propos</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>Exporter données tableau sous format graphique</source>
        <translation>Output Tabular to graph</translation>
    </message>
    <message>
        <source>Exporter l&apos;image…</source>
        <translation>Export picture…</translation>
    </message>
    <message>
        <source>Enregistrer le graphique en image (PNG, SVG, PDF)</source>
        <translation>Save the graph as a picture (PNG, SVG, PDF)</translation>
    </message>
    <message>
        <source>Aperçu avant impression</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Ajuster Y</source>
        <translation>Fit Y</translation>
    </message>
    <message>
        <source>Ajuster l&apos;axe Y de chaque bande à ses données</source>
        <translation>Fit each band&apos;s Y axis to its data</translation>
    </message>
    <message>
        <source>Alarmes…</source>
        <translation>Alarms…</translation>
    </message>
    <message>
        <source>Régler les alarmes</source>
        <translation>Set the alarms</translation>
    </message>
    <message>
        <source>Acquitter l&apos;alarme</source>
        <translation>Acknowledge the alarm</translation>
    </message>
    <message>
        <source>Alarme : cliquer pour l&apos;acquitter</source>
        <translation>Alarm: click to acknowledge</translation>
    </message>
    <message>
        <source>Exporter vers un classeur…</source>
        <translation>Export to a workbook…</translation>
    </message>
    <message>
        <source>Ajuster Y automatiquement</source>
        <translation>Fit Y automatically</translation>
    </message>
    <message>
        <source>Publier vers MQTT…</source>
        <translation>Publish to MQTT…</translation>
    </message>
</context>
<context>
    <name>DataLogger</name>
    <message>
        <source>Il n&apos;y a pas de connexion avec l&apos;appareil !</source>
        <translation>There is no connection with the meter!</translation>
    </message>
    <message>
        <source>Enregistrement en cours. Arrêtez l&apos;enregistrement avant de charger les données.</source>
        <translation>Recording in progress. Stop the recording before loading the data.</translation>
    </message>
    <message>
        <source>Pas de données enregistrées dans l&apos;appareil !</source>
        <translation>No data recorded in the meter!</translation>
    </message>
    <message>
        <source>Impossible d&apos;enregistrer le fichier %1.
%2</source>
        <translation>Cannot save the file %1.
%2</translation>
    </message>
    <message>
        <source>Il y a eu une erreur, veuillez réessayer! code d&apos;erreur =</source>
        <translation>An error occurred, please try again! error code =</translation>
    </message>
    <message>
        <source>La copie de travail %1 n&apos;a pas pu être écrite : %2</source>
        <translation>The working copy %1 could not be written: %2</translation>
    </message>
    <message>
        <source>Impossible de créer le dossier %1.
%2</source>
        <translation>Cannot create the folder %1.
%2</translation>
    </message>
    <message>
        <source>Aucun jeu de données à enregistrer.</source>
        <translation>There are no data sets to save.</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;a pas pu être ouvert comme fichier collection :
%2</source>
        <translation>The file %1 could not be opened as a collection file:
%2</translation>
    </message>
    <message>
        <source>il ne peut pas être lu.</source>
        <translation>it cannot be read.</translation>
    </message>
    <message>
        <source>il est vide.</source>
        <translation>it is empty.</translation>
    </message>
    <message>
        <source>il est plus grand que la mémoire de l&apos;appareil.</source>
        <translation>it is larger than the meter&apos;s memory.</translation>
    </message>
    <message>
        <source>il ne contient aucun jeu de données.</source>
        <translation>it holds no data set.</translation>
    </message>
    <message>
        <source>il annonce plus de jeux de données que l&apos;appareil ne peut en tenir.</source>
        <translation>it announces more data sets than the meter can hold.</translation>
    </message>
</context>
<context>
    <name>DataLoggerController</name>
    <message>
        <source>Sauvegarder les données ?</source>
        <translation>Save the data?</translation>
    </message>
</context>
<context>
    <name>FileTexts</name>
    <message>
        <source>Impossible de créer le fichier %1.
%2</source>
        <translation>Cannot create the file %1.
%2</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier %1.
%2</source>
        <translation>Cannot write the file %1.
%2</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1.
%2</source>
        <translation>Cannot open the file %1.
%2</translation>
    </message>
    <message>
        <source>Erreur de lecture du fichier %1.
%2</source>
        <translation>Error reading the file %1.
%2</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;est pas un fichier ordinaire.</source>
        <translation>The file %1 is not a regular file.</translation>
    </message>
    <message>
        <source>Lecture arrêtée à la ligne %1 : cette ligne ne contient pas de séparateur.</source>
        <translation>Reading stopped at line %1: this line contains no separator.</translation>
    </message>
    <message>
        <source>Lecture arrêtée à la ligne %1 : cette ligne est trop longue.</source>
        <translation>Reading stopped at line %1: this line is too long.</translation>
    </message>
    <message>
        <source>Entier non valide</source>
        <translation>Invalid integer</translation>
    </message>
    <message>
        <source>Sauvegarder fichier</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Sauvegarde en cours</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Sauvegarde.....</source>
        <translation>Saving.....</translation>
    </message>
    <message>
        <source>Ouverture en cours</source>
        <translation>Opening</translation>
    </message>
    <message>
        <source>Type de fichier inconnu.</source>
        <translation>Unknown file type.</translation>
    </message>
    <message>
        <source>Jeu %1</source>
        <translation>Data set %1</translation>
    </message>
    <message>
        <source>Le fichier %1 n&apos;existe plus. Il a été retiré des fichiers récents.</source>
        <translation>The file %1 no longer exists. It has been removed from the recent files.</translation>
    </message>
</context>
<context>
    <name>FileTypes</name>
    <message>
        <source>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT</source>
        <translation>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT</translation>
    </message>
    <message>
        <source>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|EXCEL file format(*.CSV,seperated by comma)|*.CSV</source>
        <translation>Graph file(*.ghf,only for QX736)|*.GHF|TXT file(*.txt,data seperated by tab)|*.TXT|EXCEL file format(*.CSV,seperated by comma)|*.CSV</translation>
    </message>
    <message>
        <source> TXT file(*.txt,data seperated by tab) |*.TXT</source>
        <translation> TXT file(*.txt,data seperated by tab) |*.TXT</translation>
    </message>
    <message>
        <source>TXT file(*.txt,data seperated by tab)|*.TXT                             |EXCEL file format(*.CSV,seperated by comma) |*.CSV</source>
        <translation>TXT file(*.txt,data seperated by tab)|*.TXT                             |EXCEL file format(*.CSV,seperated by comma) |*.CSV</translation>
    </message>
    <message>
        <source>Image PNG|*.png|Image PNG, double résolution pour l&apos;impression|*.png|Image vectorielle SVG|*.svg|Document PDF|*.pdf</source>
        <translation>PNG picture|*.png|PNG picture, double resolution for printing|*.png|SVG vector picture|*.svg|PDF document|*.pdf</translation>
    </message>
    <message>
        <source>Classeur Excel|*.xlsx</source>
        <translation>Excel workbook|*.xlsx</translation>
    </message>
</context>
<context>
    <name>GraphDialogs</name>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LivePublishing</name>
    <message>
        <source>Donner l&apos;adresse du courtier : mqtt://hôte[:port] ou mqtts://hôte[:port].</source>
        <translation>Give the broker&apos;s address: mqtt://host[:port] or mqtts://host[:port].</translation>
    </message>
    <message>
        <source>Pas de nom d&apos;utilisateur ni de mot de passe dans l&apos;adresse : ils viennent du fichier d&apos;identifiants.</source>
        <translation>No user name or password in the address: they come from the credentials file.</translation>
    </message>
    <message>
        <source>Le port du courtier va de 1 à 65535.</source>
        <translation>The broker&apos;s port goes from 1 to 65535.</translation>
    </message>
    <message>
        <source>Rien ne suit hôte[:port] dans l&apos;adresse du courtier.</source>
        <translation>Nothing may follow host[:port] in the broker&apos;s address.</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas une adresse de courtier : donner mqtt://hôte[:port] ou mqtts://hôte[:port].</source>
        <translation>“%1” is not a broker address: give mqtt://host[:port] or mqtts://host[:port].</translation>
    </message>
    <message>
        <source>Le préfixe des sujets ne peut contenir ni + ni #.</source>
        <translation>The topic prefix may contain neither + nor #.</translation>
    </message>
</context>
<context>
    <name>PublishController</name>
    <message>
        <source>MQTT : arrêté</source>
        <translation>MQTT: off</translation>
    </message>
    <message>
        <source>MQTT : en attente de l&apos;appareil</source>
        <translation>MQTT: waiting for the meter</translation>
    </message>
    <message>
        <source>MQTT : impossible (%1)</source>
        <translation>MQTT: cannot start (%1)</translation>
    </message>
    <message>
        <source>MQTT : connexion au courtier…</source>
        <translation>MQTT: connecting to the broker…</translation>
    </message>
    <message>
        <source>MQTT : connecté</source>
        <translation>MQTT: connected</translation>
    </message>
    <message>
        <source>MQTT : en attente du courtier (%1)</source>
        <translation>MQTT: waiting for the broker (%1)</translation>
    </message>
</context>
<context>
    <name>RealTimeController</name>
    <message>
        <source>Il y a déjà des données graphique en Temps-Réel, vous devez réinitialiser le gaph
Voulez-vous sauvegarder le graphique en Temps-Réel ?</source>
        <translation>There is already real-time graph data; the graph must be reset.
Do you want to save the real-time graph?</translation>
    </message>
    <message>
        <source>La fréquence d&apos;échantillonnage a été changé alors qu&apos;un enregistrement en temps réél est en cours.Si vous voulez changer de fréquence d&apos;échantillonnage, vous devez relancer l&apos;affichage du graphique.
Voulez-vous sauvegarder le graphique en Temps-Réel ?</source>
        <translation>The sampling rate was changed while a real-time recording is running. To change the sampling rate, the graph must be started again.
Do you want to save the real-time graph?</translation>
    </message>
    <message>
        <source>Enregistrer le graphique Temps-Réel ?</source>
        <translation>Save the real-time graph?</translation>
    </message>
    <message>
        <source> n&apos;est pas valide.
</source>
        <translation> is not valid.
</translation>
    </message>
    <message>
        <source>Un enregistrement Temps-Réel interrompu a été trouvé (%1 données, début %2). Le restaurer ?</source>
        <translation>An interrupted real-time recording was found (%1 samples, started %2). Restore it?</translation>
    </message>
    <message>
        <source>Supprimer l&apos;enregistrement Temps-Réel interrompu ? Il ne pourra plus être restauré.</source>
        <translation>Delete the interrupted real-time recording? It cannot be restored afterwards.</translation>
    </message>
    <message>
        <source>L&apos;enregistrement Temps-Réel interrompu %1 est illisible (%2). Il a été gardé sous le nom %3.</source>
        <translation>The interrupted real-time recording %1 cannot be read (%2). It has been kept as %3.</translation>
    </message>
    <message>
        <source>Enregistrement sans journal : </source>
        <translation>Recording without journal: </translation>
    </message>
    <message>
        <source>écriture impossible</source>
        <translation>cannot write</translation>
    </message>
    <message>
        <source>pas de graphique</source>
        <translation>no graph</translation>
    </message>
    <message>
        <source>le dossier de reprise est tenu par le processus %1 sur l&apos;ordinateur %2</source>
        <translation>the recovery folder is held by process %1 on the computer %2</translation>
    </message>
    <message>
        <source>Le dossier de reprise est tenu par le processus %1 sur l&apos;ordinateur %2, qui ne peut pas être interrogé. Si ce programme ne tourne plus, le reprendre ?</source>
        <translation>The recovery folder is held by process %1 on the computer %2, which cannot be asked. If that program no longer runs, take the folder over?</translation>
    </message>
    <message>
        <source>Connexion perdue pendant %1 s : l&apos;enregistrement Temps-Réel a une lacune.</source>
        <translation>Connection lost for %1 s: the real-time recording has a gap.</translation>
    </message>
</context>
<context>
    <name>RecordingJournal</name>
    <message>
        <source>ce n&apos;est pas un fichier</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>trop court</source>
        <translation>too short</translation>
    </message>
    <message>
        <source>ce n&apos;est pas un journal QX736</source>
        <translation>not a QX736 journal</translation>
    </message>
    <message>
        <source>version inconnue</source>
        <translation>unknown version</translation>
    </message>
    <message>
        <source>en-tête plus long que le fichier</source>
        <translation>header longer than the file</translation>
    </message>
    <message>
        <source>en-tête coupé</source>
        <translation>header cut short</translation>
    </message>
    <message>
        <source>contrôle de l&apos;en-tête faux</source>
        <translation>header checksum wrong</translation>
    </message>
    <message>
        <source>en-tête hors limites</source>
        <translation>header out of range</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Les réglages n&apos;ont pas pu être enregistrés dans %1 : %2</source>
        <translation>The settings could not be saved in %1: %2</translation>
    </message>
    <message>
        <source>Le réglage %1 = %2 n&apos;est pas utilisable : la valeur par défaut %3 est prise.</source>
        <translation>The setting %1 = %2 cannot be used: the default value %3 is taken.</translation>
    </message>
</context>
<context>
    <name>TableModel</name>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>TableToGraph</name>
    <message>
        <source>Pas de données graphiques !</source>
        <translation>No graph data!</translation>
    </message>
    <message>
        <source>Graphique en cours</source>
        <translation>Graph in progress</translation>
    </message>
    <message>
        <source>Graphique.....</source>
        <translation>Graph.....</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date and time</source>
        <translation>&apos;%1&apos; is not a valid date and time</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>A propos</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Logiciel thermomètre 4 voies</source>
        <translation>Four Channel Thermometer Software</translation>
    </message>
    <message>
        <source>Licence : GNU GPL version 3 ou ultérieure (GPL-3.0-or-later)</source>
        <translation>Licence: GNU GPL version 3 or later (GPL-3.0-or-later)</translation>
    </message>
</context>
<context>
    <name>TfrmAlarmRules</name>
    <message>
        <source>au-dessus de</source>
        <translation>above</translation>
    </message>
    <message>
        <source>en dessous de</source>
        <translation>below</translation>
    </message>
    <message>
        <source>monte plus vite que</source>
        <translation>rises faster than</translation>
    </message>
    <message>
        <source>descend plus vite que</source>
        <translation>falls faster than</translation>
    </message>
    <message>
        <source>pas de mesure (----)</source>
        <translation>no reading (----)</translation>
    </message>
    <message>
        <source>hors plage (OL)</source>
        <translation>over range (OL)</translation>
    </message>
    <message>
        <source>appareil déconnecté</source>
        <translation>meter disconnected</translation>
    </message>
    <message>
        <source>Repère sur la courbe</source>
        <translation>Mark on the curve</translation>
    </message>
    <message>
        <source>Ligne dans la fenêtre Alarmes</source>
        <translation>Line in the Alarms window</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Son</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Commande</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Alarmes</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>Limites en %1, vitesses en %2, durées en secondes.</source>
        <translation>Limits in %1, rates in %2, durations in seconds.</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>Limite</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>Hystérésis</source>
        <translation>Hysteresis</translation>
    </message>
    <message>
        <source>Durée</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Couleur</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Ajouter</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>« %1 » n&apos;est pas un nombre.</source>
        <translation>“%1” is not a number.</translation>
    </message>
    <message>
        <source>« %1 » : une valeur négative n&apos;a pas de sens ici.</source>
        <translation>“%1”: a negative value makes no sense here.</translation>
    </message>
    <message>
        <source>« %1 » : une durée va jusqu&apos;à 86400 secondes.</source>
        <translation>“%1”: a duration goes up to 86400 seconds.</translation>
    </message>
    <message>
        <source>Ligne %1 : </source>
        <translation>Line %1: </translation>
    </message>
</context>
<context>
    <name>TfrmAlarms</name>
    <message>
        <source>Alarmes</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>Heure</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Règle</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Valeur</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Retour à la normale</source>
        <translation>Back to normal</translation>
    </message>
    <message>
        <source>Acquittée</source>
        <translation>Acknowledged</translation>
    </message>
    <message>
        <source>oui</source>
        <translation>yes</translation>
    </message>
</context>
<context>
    <name>TfrmGraph</name>
    <message>
        <source>Ensemble de données</source>
        <translation>Data Sets</translation>
    </message>
    <message>
        <source>Double click to delete.</source>
        <translation>Double click to delete.</translation>
    </message>
    <message>
        <source>Afficher graph statistiques</source>
        <translation>Toggle Graph Statistic</translation>
    </message>
    <message>
        <source>Afficher la ligne curseur statistique</source>
        <translation>Toggle Line Cursor Statistic</translation>
    </message>
    <message>
        <source>Curseur normal</source>
        <translation>Normal Cursor</translation>
    </message>
    <message>
        <source>Dessiner une croix sur le graphique </source>
        <translation>Draw A Cross On Graph</translation>
    </message>
    <message>
        <source>Texte</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Régler Annotation Couleur</source>
        <translation>Set Annotation Color</translation>
    </message>
    <message>
        <source>Effacer</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Dézoomer</source>
        <translation>Undo Zoom</translation>
    </message>
    <message>
        <source>Séparer</source>
        <translation>Split</translation>
    </message>
    <message>
        <source>Option Graph</source>
        <translation>Graph Option</translation>
    </message>
    <message>
        <source>Paramétrage graph</source>
        <translation>Graph settings</translation>
    </message>
    <message>
        <source>Axe Y</source>
        <translation>Y Axis</translation>
    </message>
    <message>
        <source>Fixer le maximum et le minimum de l&apos;axe Y.</source>
        <translation>Set the maximum and the minimum of the Y axis.</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Heure de départ</source>
        <translation>Start Time</translation>
    </message>
    <message>
        <source>Echantillonnage</source>
        <translation>Sampling</translation>
    </message>
    <message>
        <source>Taux</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>Nmbre de données</source>
        <translation>Data No.</translation>
    </message>
    <message>
        <source>Afficher les données MIN/MAX/MOY</source>
        <translation>Show MAX/MIN on Graph</translation>
    </message>
    <message>
        <source>Voulez-vous sauvegarder les modifications ?</source>
        <translation>Do you want to save the changes?</translation>
    </message>
    <message>
        <source> Est invalide.</source>
        <translation> Is invalid.</translation>
    </message>
    <message>
        <source>MOY</source>
        <translation>AVG</translation>
    </message>
    <message>
        <source>MOY:</source>
        <translation>AVG:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>TEMPS</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>Nums</source>
        <translation>Nums</translation>
    </message>
    <message>
        <source>Unité</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Couple</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>T1 Offset</source>
        <translation>T1 Offset</translation>
    </message>
    <message>
        <source>T2 Offset</source>
        <translation>T2 Offset</translation>
    </message>
    <message>
        <source>T3 Offset</source>
        <translation>T3 Offset</translation>
    </message>
    <message>
        <source>T4 Offset</source>
        <translation>T4 Offset</translation>
    </message>
    <message>
        <source>Real-Time Graph</source>
        <translation>Real-Time Graph</translation>
    </message>
    <message>
        <source>DataLogger</source>
        <translation>DataLogger</translation>
    </message>
    <message>
        <source>sans journal</source>
        <translation>no journal</translation>
    </message>
    <message>
        <source>Début : %1    Intervalle : %2    Nombre de données : %3</source>
        <translation>Start: %1    Interval: %2    Number of values: %3</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Fichier</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Temps réel</source>
        <translation>Real Time</translation>
    </message>
    <message>
        <source>&amp;Enregistrement de données</source>
        <translation>&amp;Data Logger</translation>
    </message>
    <message>
        <source>&amp;Affichage</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Fenêtre</source>
        <translation>&amp;Window</translation>
    </message>
    <message>
        <source>&amp;Aide</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Connexion Off</source>
        <translation>Connection Off</translation>
    </message>
    <message>
        <source>Connexion On</source>
        <translation>Connection On</translation>
    </message>
    <message>
        <source>Pas de connexionn</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>%1 : %2 — la règle udev n&apos;est pas installée ou pas encore appliquée : rebranchez l&apos;appareil ou consultez le README (code %3)</source>
        <translation>%1: %2 — the udev rule is not installed or not yet applied: replug the meter or see README (code %3)</translation>
    </message>
    <message>
        <source>Appareil occupé (tenu par le pid %1)</source>
        <translation>Meter busy (held by pid %1)</translation>
    </message>
    <message>
        <source>Appareil occupé (tenu par un autre programme)</source>
        <translation>Meter busy (held by another program)</translation>
    </message>
    <message>
        <source>%1 : %2 (code %3)</source>
        <translation>%1: %2 (code %3)</translation>
    </message>
    <message>
        <source>appareil simulé</source>
        <translation>simulated meter</translation>
    </message>
    <message>
        <source>%1, n° de série %2</source>
        <translation>%1, serial number %2</translation>
    </message>
    <message>
        <source>Fichiers récents</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>La page d&apos;aide %1 est introuvable.</source>
        <translation>The help page %1 cannot be found.</translation>
    </message>
    <message>
        <source>Aucun navigateur n&apos;a pu ouvrir la page d&apos;aide %1.
Ouvrez-la avec le navigateur de votre choix.</source>
        <translation>No browser could open the help page %1.
Open it with a browser of your choice.</translation>
    </message>
</context>
<context>
    <name>TfrmOpenSave</name>
    <message>
        <source>Sauvegarder fichier</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Ouvrir fichier</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>Enregistrer l&apos;ensemble des acquisitions en fichier collection(*.ch4)</source>
        <translation>Save all data sets as a collection file(*.ch4)</translation>
    </message>
    <message>
        <source>Ouvrir un fichier collection (*CH4)</source>
        <translation>Open a collection file (*CH4)</translation>
    </message>
    <message>
        <source>Enregistrer l&apos;acquisition selectionnée en un fichier</source>
        <translation>Save the selected data set to a file</translation>
    </message>
    <message>
        <source>Ouvrir un seul fichier (*TXT,*GHF)</source>
        <translation>Open a single file (*TXT,*GHF)</translation>
    </message>
    <message>
        <source>Ouvrir un seul fichier(*.TXT,*.CSV,*.GHF)</source>
        <translation>Open a single file(*.TXT,*.CSV,*.GHF)</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TfrmPanel</name>
    <message>
        <source>clic simple pour changer le mode MAX / MIN, double clic pour annuler.</source>
        <translation>click to change AVG/MAX/MIN mode, double click  to cancel .</translation>
    </message>
    <message>
        <source>Rétroéclairage</source>
        <translation>Backlight</translation>
    </message>
    <message>
        <source>Fermer le panneau de contrôle</source>
        <translation>Close PANEL</translation>
    </message>
    <message>
        <source>Pas de connexion</source>
        <translation>No Connection</translation>
    </message>
</context>
<context>
    <name>TfrmPublish</name>
    <message>
        <source>Publier vers MQTT</source>
        <translation>Publish to MQTT</translation>
    </message>
    <message>
        <source>Publier les mesures en direct</source>
        <translation>Publish the live readings</translation>
    </message>
    <message>
        <source>Courtier :</source>
        <translation>Broker:</translation>
    </message>
    <message>
        <source>Préfixe des sujets :</source>
        <translation>Topic prefix:</translation>
    </message>
    <message>
        <source>Tous les fichiers (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Fichier d&apos;identifiants :</source>
        <translation>Credentials file:</translation>
    </message>
    <message>
        <source>Certificats (*.pem *.crt);;Tous les fichiers (*)</source>
        <translation>Certificates (*.pem *.crt);;All files (*)</translation>
    </message>
    <message>
        <source>mqtts : ceux du système</source>
        <translation>mqtts: the system&apos;s</translation>
    </message>
    <message>
        <source>Autorité de certification :</source>
        <translation>Certificate authority:</translation>
    </message>
    <message>
        <source>Intervalle entre deux mesures :</source>
        <translation>Interval between readings:</translation>
    </message>
    <message>
        <source>Découverte Home Assistant</source>
        <translation>Home Assistant discovery</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>facultatif</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>Des lignes username=… et password=…. Sans fichier, QX736_MQTT_USERNAME et QX736_MQTT_PASSWORD de l&apos;environnement. Le mot de passe n&apos;est jamais enregistré dans les réglages.</source>
        <translation>Lines username=… and password=…. Without a file, QX736_MQTT_USERNAME and QX736_MQTT_PASSWORD from the environment. The password is never kept in the settings.</translation>
    </message>
</context>
<context>
    <name>TfrmScope</name>
    <message>
        <source>Récupération des données en cours</source>
        <translation>Retrieving data</translation>
    </message>
    <message>
        <source>octet reçus</source>
        <translation>bytes received</translation>
    </message>
    <message>
        <source>Octets totaux </source>
        <translation>Total bytes </translation>
    </message>
    <message>
        <source>&amp;Tout</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>&amp;Selectionner</source>
        <translation>&amp;Select</translation>
    </message>
    <message>
        <source>&amp;De</source>
        <translation>&amp;from</translation>
    </message>
    <message>
        <source>&amp;à</source>
        <translation>&amp;to</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TfrmSetup</name>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Les %1 jeux de données seront perdus.</source>
        <translation>Erase the meter&apos;s memory? The %1 data sets will be lost.</translation>
    </message>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Le jeu de données sera perdu.</source>
        <translation>Erase the meter&apos;s memory? The data set will be lost.</translation>
    </message>
    <message>
        <source>Effacer la mémoire de l&apos;appareil ? Les jeux de données qu&apos;elle contient seront perdus.</source>
        <translation>Erase the meter&apos;s memory? The data sets it holds will be lost.</translation>
    </message>
</context>
<context>
    <name>qx::TfrmSetupRealTime</name>
    <message>
        <source>Real-Time Setup</source>
        <translation>Real-Time Setup</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Données en Temps-Réel ne peuvent pas être enregistrées</source>
        <translation>Real-Time data no to be recorded</translation>
    </message>
    <message>
        <source>(Ajuster la valeur selon votre besoin)</source>
        <translation>(Adjust the number to meet your need)</translation>
    </message>
    <message>
        <source>taux d&apos;échantillonnage Temps-réel</source>
        <translation>Real -Time Sampling Rate</translation>
    </message>
    <message>
        <source>Temps d&apos;enregistrement </source>
        <translation>Recording Period</translation>
    </message>
</context>
<context>
    <name>qx::TfrmSetupScale</name>
    <message>
        <source>Réglage échelle axe Y</source>
        <translation>Y Axis Maximum And Minimum Scale Setup</translation>
    </message>
    <message>
        <source>Sauvegarder cette configuration</source>
        <translation>Save this setting </translation>
    </message>
</context>
<context>
    <name>qx::WorkbookLabels</name>
    <message>
        <source>Date et heure</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>État %1</source>
        <translation>%1 status</translation>
    </message>
    <message>
        <source>Informations</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Numéro de série</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Début</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Intervalle (s)</source>
        <translation>Interval (s)</translation>
    </message>
    <message>
        <source>Nombre de mesures</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>Unité enregistrée</source>
        <translation>Unit as recorded</translation>
    </message>
    <message>
        <source>Type de thermocouple</source>
        <translation>Thermocouple type</translation>
    </message>
    <message>
        <source>Voie</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>MAX</translation>
    </message>
    <message>
        <source>MAX à</source>
        <translation>MAX at</translation>
    </message>
    <message>
        <source>MIN</source>
        <translation>MIN</translation>
    </message>
    <message>
        <source>MIN à</source>
        <translation>MIN at</translation>
    </message>
    <message>
        <source>MOY</source>
        <translation>AVG</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>Annotations</translation>
    </message>
    <message>
        <source>Heure</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Texte</source>
        <translation>Text</translation>
    </message>
</context>
</TS>
