{
  "en": {
    "loading": "Loading...",
    "error": "An error occurred."
  }
}
