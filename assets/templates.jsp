{
  "templates": [
    {
      "id": 1,
      "prompt": "Which of these countries have you visited?",
      "statement": "I have been to xxxxx.",
      "choices": [
        "France",
        "Italy",
        "Japan",
        "Mexico",
        "Canada",
        "Brazil",
        "Egypt",
        "Australia",
        "Thailand",
        "Spain",
        "Greece",
        "India"
      ]
    },
    {
      "id": 2,
      "prompt": "Which of these cities have you been to?",
      "statement": "I have been to xxxxx.",
      "choices": [
        "New York",
        "London",
        "Paris",
        "Tokyo",
        "Rome",
        "Sydney",
        "Barcelona",
        "Berlin",
        "Rio de Janeiro",
        "Istanbul"
      ]
    },
    {
      "id": 3,
      "prompt": "Which of these sights have you seen with your own eyes?",
      "statement": "I have seen xxxxx with my own eyes.",
      "choices": [
        "the Eiffel Tower",
        "the Great Wall of China",
        "the pyramids of Giza",
        "the Grand Canyon",
        "Niagara Falls",
        "the Taj Mahal",
        "the Colosseum",
        "Machu Picchu",
        "Stonehenge",
        "the Statue of Liberty",
        "the Northern Lights"
      ]
    },
    {
      "id": 4,
      "prompt": "Which of these foods do you like?",
      "statement": "I like xxxxx.",
      "choices": [
        "sushi",
        "olives",
        "blue cheese",
        "spicy curry",
        "mushrooms",
        "anchovies",
        "Brussels sprouts",
        "dark chocolate",
        "oysters",
        "avocado",
        "pineapple on pizza"
      ]
    },
    {
      "id": 5,
      "prompt": "Which of these have you eaten?",
      "statement": "I have eaten xxxxx.",
      "choices": [
        "snails",
        "frogs' legs",
        "raw oysters",
        "alligator",
        "a whole chilli pepper",
        "durian",
        "seaweed",
        "kangaroo",
        "octopus",
        "caviar"
      ]
    },
    {
      "id": 6,
      "prompt": "Which of these drinks do you enjoy?",
      "statement": "I enjoy xxxxx.",
      "choices": [
        "coffee",
        "green tea",
        "hot chocolate",
        "lemonade",
        "orange juice",
        "sparkling water",
        "milkshakes",
        "iced tea",
        "cola",
        "smoothies"
      ]
    },
    {
      "id": 7,
      "prompt": "Which of these can you cook?",
      "statement": "I can cook xxxxx.",
      "choices": [
        "pancakes",
        "lasagne",
        "a roast chicken",
        "sushi",
        "a perfect omelette",
        "homemade bread",
        "a curry",
        "paella",
        "a chocolate cake",
        "risotto"
      ]
    },
    {
      "id": 8,
      "prompt": "Which instruments can you play?",
      "statement": "I can play the xxxxx.",
      "choices": [
        "piano",
        "guitar",
        "violin",
        "drums",
        "flute",
        "trumpet",
        "saxophone",
        "ukulele",
        "harmonica",
        "recorder"
      ]
    },
    {
      "id": 9,
      "prompt": "What kinds of music do you enjoy?",
      "statement": "I enjoy listening to xxxxx.",
      "choices": [
        "rock",
        "jazz",
        "classical music",
        "hip hop",
        "country music",
        "heavy metal",
        "reggae",
        "opera",
        "electronic music",
        "K-pop",
        "musicals"
      ]
    },
    {
      "id": 10,
      "prompt": "Which of these shows have you been to?",
      "statement": "I have been to xxxxx.",
      "choices": [
        "a rock concert",
        "an opera",
        "a ballet",
        "a circus",
        "a music festival",
        "a stand-up comedy show",
        "a musical",
        "a symphony concert",
        "a magic show",
        "a jazz club"
      ]
    },
    {
      "id": 11,
      "prompt": "Which of these hobbies do you have?",
      "statement": "One of my hobbies is xxxxx.",
      "choices": [
        "painting",
        "gardening",
        "knitting",
        "chess",
        "photography",
        "cooking",
        "fishing",
        "hiking",
        "video games",
        "baking",
        "birdwatching"
      ]
    },
    {
      "id": 12,
      "prompt": "Which of these sports have you tried?",
      "statement": "I have tried xxxxx.",
      "choices": [
        "skiing",
        "surfing",
        "golf",
        "boxing",
        "rock climbing",
        "scuba diving",
        "ice skating",
        "archery",
        "fencing",
        "horse riding",
        "snowboarding"
      ]
    },
    {
      "id": 13,
      "prompt": "Which of these games do you play?",
      "statement": "I play xxxxx.",
      "choices": [
        "chess",
        "poker",
        "Monopoly",
        "Scrabble",
        "sudoku",
        "crossword puzzles",
        "Minecraft",
        "darts",
        "table tennis",
        "bowling"
      ]
    },
    {
      "id": 14,
      "prompt": "Which of these things have you collected?",
      "statement": "I have collected xxxxx.",
      "choices": [
        "stamps",
        "coins",
        "trading cards",
        "seashells",
        "postcards",
        "comic books",
        "vinyl records",
        "action figures",
        "fridge magnets",
        "pretty stones"
      ]
    },
    {
      "id": 15,
      "prompt": "Which of these tricks can you do?",
      "statement": "I can xxxxx.",
      "choices": [
        "juggle three balls",
        "ride a unicycle",
        "whistle with my fingers",
        "do a cartwheel",
        "solve a Rubik's cube",
        "wiggle my ears",
        "do a handstand",
        "roll my tongue",
        "ride a bike with no hands",
        "do a card trick"
      ]
    },
    {
      "id": 16,
      "prompt": "Which of these skills do you have?",
      "statement": "I know how to xxxxx.",
      "choices": [
        "drive a car",
        "sew on a button",
        "change a tyre",
        "knit a scarf",
        "type without looking",
        "build a website",
        "tie a tie",
        "read music",
        "make a fire without matches",
        "paddle a canoe"
      ]
    },
    {
      "id": 17,
      "prompt": "Which languages can you speak a little?",
      "statement": "I can speak some xxxxx.",
      "choices": [
        "Spanish",
        "French",
        "German",
        "Italian",
        "Japanese",
        "Mandarin",
        "Russian",
        "Portuguese",
        "Arabic",
        "Hindi",
        "Korean",
        "Dutch"
      ]
    },
    {
      "id": 18,
      "prompt": "Which of these have you done?",
      "statement": "I have xxxxx.",
      "choices": [
        "been on television",
        "flown in a helicopter",
        "run a marathon",
        "sung karaoke",
        "won a trophy",
        "been on a cruise",
        "gone skydiving",
        "milked a cow",
        "met a famous person",
        "swum with dolphins",
        "been in a newspaper"
      ]
    },
    {
      "id": 19,
      "prompt": "Where have you spent a night?",
      "statement": "I have spent a night xxxxx.",
      "choices": [
        "in a tent",
        "on a train",
        "in a castle",
        "on a boat",
        "at an airport",
        "in a treehouse",
        "under the stars",
        "in a hammock",
        "in a youth hostel",
        "in an igloo"
      ]
    },
    {
      "id": 20,
      "prompt": "Which of these have you ridden?",
      "statement": "I have ridden xxxxx.",
      "choices": [
        "a horse",
        "a camel",
        "an elephant",
        "a motorbike",
        "a roller coaster",
        "a hot-air balloon",
        "a gondola in Venice",
        "a jet ski",
        "a tandem bicycle",
        "a cable car"
      ]
    },
    {
      "id": 21,
      "prompt": "Which of these habits do you have?",
      "statement": "I xxxxx.",
      "choices": [
        "sing in the shower",
        "talk to my plants",
        "read the last page of a book first",
        "eat breakfast every day",
        "sleep with socks on",
        "make my bed every morning",
        "hit the snooze button",
        "talk to myself",
        "keep my phone on silent",
        "hum while I work"
      ]
    },
    {
      "id": 22,
      "prompt": "What does your morning look like?",
      "statement": "In the morning I xxxxx.",
      "choices": [
        "go for a run",
        "read the news",
        "skip breakfast",
        "drink coffee first",
        "check my phone in bed",
        "take a cold shower",
        "meditate",
        "listen to the radio",
        "walk the dog",
        "sleep as long as I can"
      ]
    },
    {
      "id": 23,
      "prompt": "Which animals have you had as pets?",
      "statement": "I have had a pet xxxxx.",
      "choices": [
        "dog",
        "cat",
        "hamster",
        "goldfish",
        "rabbit",
        "parrot",
        "tortoise",
        "snake",
        "guinea pig",
        "horse",
        "lizard"
      ]
    },
    {
      "id": 24,
      "prompt": "Which of these are you afraid of?",
      "statement": "I am afraid of xxxxx.",
      "choices": [
        "spiders",
        "snakes",
        "heights",
        "clowns",
        "the dark",
        "flying",
        "deep water",
        "thunderstorms",
        "speaking in public",
        "mice"
      ]
    },
    {
      "id": 25,
      "prompt": "Which of these films have you seen?",
      "statement": "I have seen xxxxx.",
      "choices": [
        "Titanic",
        "Star Wars",
        "The Lion King",
        "Jurassic Park",
        "The Godfather",
        "Frozen",
        "Toy Story",
        "The Matrix",
        "Jaws",
        "E.T. the Extra-Terrestrial",
        "Back to the Future"
      ]
    },
    {
      "id": 26,
      "prompt": "Which of these books have you read?",
      "statement": "I have read xxxxx.",
      "choices": [
        "Harry Potter",
        "The Hobbit",
        "Pride and Prejudice",
        "Nineteen Eighty-Four",
        "To Kill a Mockingbird",
        "The Great Gatsby",
        "The Da Vinci Code",
        "Moby-Dick",
        "The Little Prince",
        "Don Quixote"
      ]
    },
    {
      "id": 27,
      "prompt": "Which of these jobs have you done?",
      "statement": "I have worked as xxxxx.",
      "choices": [
        "a waiter",
        "a babysitter",
        "a lifeguard",
        "a cashier",
        "a dog walker",
        "a tutor",
        "a barista",
        "a delivery driver",
        "a camp counsellor",
        "a farm hand"
      ]
    },
    {
      "id": 28,
      "prompt": "What did you want to be as a child?",
      "statement": "As a child I wanted to be xxxxx.",
      "choices": [
        "an astronaut",
        "a doctor",
        "a firefighter",
        "a teacher",
        "a pop star",
        "a vet",
        "a pilot",
        "a chef",
        "a ballet dancer",
        "a professional footballer",
        "a detective"
      ]
    },
    {
      "id": 29,
      "prompt": "Which of these do you love?",
      "statement": "I love xxxxx.",
      "choices": [
        "snowy winters",
        "hot summers",
        "rainy days",
        "autumn leaves",
        "spring flowers",
        "thunderstorms",
        "foggy mornings",
        "windy beaches",
        "starry nights"
      ]
    },
    {
      "id": 30,
      "prompt": "Which of these would you do on a free weekend?",
      "statement": "On a free weekend I would xxxxx.",
      "choices": [
        "go camping",
        "binge-watch a TV series",
        "visit a museum",
        "throw a party",
        "go to the beach",
        "clean the house",
        "try a new restaurant",
        "read a whole book",
        "go on a road trip",
        "sleep all day"
      ]
    }
  ]
}
