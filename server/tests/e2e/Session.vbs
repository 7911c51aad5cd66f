' The session of the "same-operations" scenario, late-bound: each of the eleven methods by
' name, in the order the harness gives the operator client the same session. Argument: the media
' folder with a trailing backslash. Prints what the calls answered, then "done".
Option Explicit
Dim server, media, play, prep, seconds, text, driver, list
media = WScript.Arguments(0)
' GetState until the preparation has ended (a busy poll: Wine's WScript.Sleep fails).
Sub WaitPrepared()
  Dim deadline
  deadline = Timer + 10
  Do
    server.GetState play, prep
  Loop While prep = 2 And Timer < deadline
End Sub

Set server = CreateObject("mrvairserver.MrvAirPlaybackServer")
server.InitServer 32
server.GetDriverState driver
server.GetFileList media, list
server.GetItemDuration media & "clip.avi", seconds
server.PreparePlayback media & "clip.avi"
WaitPrepared
server.GetDuration seconds
server.StartPlayback
server.GetState play, prep
server.StopPlayback
server.GetState play, prep
server.PreparePlayback media & "wide.avi"
WaitPrepared
server.GetErrorString text
server.CloseServer
WScript.Echo "play " & play & ", prepare " & prep & ", duration " & seconds & ", driver " & driver
WScript.Echo "done"
