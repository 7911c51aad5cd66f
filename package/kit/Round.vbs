' A whole playout round, late-bound, as an automation script drives the Mirvane playback server.
' Run:  cscript //nologo Round.vbs "D:\media\" clip.avi
' The folder ends with a backslash. The script prints what each call answered and, last,
' "round done" or "round failed: <reason>" (cscript's exit code does not tell a script's failure).
Option Explicit
Const PlayNone = 0, PlayIdle = 1, PlayPlaying = 2
Const PrepNone = 0, PrepIdle = 1, PrepPreparing = 2, PrepReady = 3, PrepError = 4
Const DriverNone = 0, DriverBusy = 1, DriverOk = 2
Dim server, folder, item, play, prep, list, seconds, text, driver, deadline

folder = WScript.Arguments(0)
item = WScript.Arguments(1)

Sub Fail(reason)
  WScript.Echo "round failed: " & reason
  WScript.Quit 1
End Sub

' Out arguments are the script's own variables: the server fills them.
Set server = CreateObject("mrvairserver.MrvAirPlaybackServer")
server.GetDriverState driver
WScript.Echo "GetDriverState: " & driver & " (2 = Ok, 1 = Busy, 0 = None)"
server.InitServer 32
server.GetFileList folder, list
WScript.Echo "GetFileList: " & Replace(list, vbCrLf, " ")
server.GetItemDuration folder & item, seconds
WScript.Echo "GetItemDuration(" & item & "): " & seconds & " s"
If seconds < 0 Then Fail item & " has no duration"

' Poll, never WScript.Sleep: some script hosts end a script that sleeps.
server.PreparePlayback folder & item
deadline = Timer + 30
Do
  server.GetState play, prep
Loop While prep = PrepPreparing And Timer < deadline
If prep <> PrepReady Then
  server.GetErrorString text
  Fail "PreparePlayback: " & Replace(text, vbLf, " ")
End If
server.GetDuration seconds
WScript.Echo "prepared: " & seconds & " s"

server.StartPlayback
server.GetState play, prep
WScript.Echo "StartPlayback: play state " & play & " (2 = Playing)"
If play <> PlayPlaying Then Fail "not playing"
deadline = Timer + seconds + 30
Do
  server.GetState play, prep
Loop While play = PlayPlaying And Timer < deadline
If play = PlayPlaying Then Fail "still playing long after its duration"
WScript.Echo "played to its end: play state " & play & " (1 = Idle)"

server.CloseServer
server.GetState play, prep
If play <> PlayNone Then Fail "CloseServer left play state " & play
Set server = Nothing
WScript.Echo "round done"
