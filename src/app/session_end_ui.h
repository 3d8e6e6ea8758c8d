// The end of the program without a question: at the end of the desktop session and on the
// signals TERM, HUP and INT (TForm1::EndWithoutQuestion).
#pragma once

class TForm1;

// Makes the signals TERM, HUP and INT end the program through form.EndWithoutQuestion(). A
// signal that was ignored at start (HUP under nohup, INT in a background job) stays ignored.
// Called once, after the form is created.
void EndWithoutQuestionOnSignals(TForm1& form);

// Makes the session manager's end of the session (Qt's Quit event while the main window is
// shown) end the program through form.EndWithoutQuestion() instead of closing its windows.
void EndWithoutQuestionAtSessionEnd(TForm1& form);
