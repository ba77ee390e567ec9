<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Rate Quibbly</title></head>
<body>
<h1>Enjoying Quibbly?</h1>
<p>Thank you for playing. If you like the game, please rate it in your app store.</p>
</body>
</html>
